// The values of the mode variables a caller sets before it calls a procedure: ACTION (and
// LOOKUP_MODE), QUIT_ANSWER, NAME_LIST_MODE, DATE_VIEW_MODE, ITER_ORDER, RANGE_STATE,
// LABEL_MODE, ENVELOPE_MODE and LAYOUT_CODE. Each set of values is an enum type whose
// enumerators are the values the variables hold; the variables stay the bytes the work
// variables are (a pass order comes from SET_LABEL_SEQ as stored). A procedure never sets or
// compares a mode variable with a bare number.
#pragma once

#include <cstdint>

#include "rules/layout_code.hpp"       // LAYOUT_CODE: LAYOUT_LABEL, LAYOUT_SCREEN, ...
#include "screen/update_protocol.hpp"  // ACTION: ACTION_ADD, ACTION_CHANGE, ACTION_DELETE, ACTION_DONE

namespace rostella {

// ACTION on entry to SHOW_CAT: pick a category for the caller (ACTION_DONE when one was picked).
enum LookupAction : std::int16_t { LOOKUP_MODE = 4 };

// QUIT_ANSWER on entry to ESC_CHEK: ask at once instead of polling the keyboard.
inline constexpr char QUIT_ASK_NOW = '\xFF';

enum NameListMode : std::uint8_t {
  // How the name list behaves.
  NAME_LIST_ALL = 1,         // every name; add, change, delete
  NAME_LIST_SELECTED = 2,    // the names of the selection category
  NAME_LIST_START_STOP = 3,  // choose a start (F2) and stop (F3) name
  NAME_LIST_DATE_NAME = 4,   // choose the name dates are tied to (F3)
  // On entry to the date and note report: which of the two it prints.
  NAME_LIST_DATES_REPORT = 1,  // "daTes only"
  NAME_LIST_NOTES_REPORT = 2,  // "nOtes only"
  // On entry to the date and note deletes: which of the two they delete.
  NAME_LIST_DATE_DELETES = 1,  // "Date deletes"
  NAME_LIST_NOTE_DELETES = 2,  // "nOte deletes"
};

// DATE_VIEW_MODE: what the date list shows. From DATE_VIEW_NOTES_FROM on it lists notes.
enum DateViewMode : std::uint8_t {
  DATE_VIEW_ALL = 0,             // every date (the dates list itself)
  DATE_VIEW_NAME_DATES = 1,      // the dates of the current name
  DATE_VIEW_MONTH = 2,           // the dates of month CAL_MONTH
  DATE_VIEW_SELECTED_DATES = 3,  // the dates of the selected names
  DATE_VIEW_NOTES_FROM = 9,
  DATE_VIEW_NAME_NOTES = 11,      // the notes of the current name
  DATE_VIEW_SELECTED_NOTES = 12,  // the notes of the selected names
};

// ITER_ORDER: the key of a new pass of the name iterator, or go on with the pass begun.
enum IterOrder : std::uint8_t {
  ITER_GO_ON = 0,
  ITER_NAME_ORDER = 1,
  ITER_ZIP_ORDER = 2,
  ITER_COMPANY_ORDER = 3,
};

// RANGE_STATE: the Start/Stop marks of the name list.
enum RangeState : std::uint8_t {
  RANGE_NONE = 0,
  RANGE_START = 1,
  RANGE_STOP = 2,  // also the tied name of the date reports
  RANGE_START_STOP = 3,
};

// LABEL_MODE, ENVELOPE_MODE: the one name in the buffer, or the selected names.
enum PrintScope : std::uint8_t {
  PRINT_ONE_NAME = 1,
  PRINT_SELECTION = 2,
};

constexpr bool date_view_lists_notes(std::uint8_t mode) {
  return mode >= DATE_VIEW_NOTES_FROM;
}
// The dates or notes of the current name.
constexpr bool date_view_of_name(std::uint8_t mode) {
  return mode == DATE_VIEW_NAME_DATES || mode == DATE_VIEW_NAME_NOTES;
}
// The dates or notes of the selected names.
constexpr bool date_view_of_selection(std::uint8_t mode) {
  return mode == DATE_VIEW_SELECTED_DATES || mode == DATE_VIEW_SELECTED_NOTES;
}

}  // namespace rostella
