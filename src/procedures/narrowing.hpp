// The narrowing windows (Printing, Utilities): on top of the selection, the next output or bulk
// operation may be narrowed to a range of names (F2), one tied name (F5) or a scan (F3), each for
// one run only. Both windows run one loop, given a table of their items, the way the list loop
// takes its rules; each window keeps only its layout and its tables.
#pragma once

#include <cstdint>
#include <span>
#include <string>
#include <string_view>

#include "platform/keys.hpp"
#include "screen/form.hpp"
#include "system/app.hpp"

namespace rostella {

// One item of a narrowing window: its place and letter on the menu, the mode it sets before it
// runs (mode == nullptr: none) and what it calls. An item with no call is not built yet:
// choosing it beeps.
struct NarrowingItem {
  MenuItem place;
  std::uint8_t App::*mode = nullptr;
  std::uint8_t value = 0;
  void (*call)(App&) = nullptr;
  bool working = true;  // the status field says "Working..." while it runs
};

// A key of the window's own, besides the narrowing keys and Esc.
struct NarrowingKey {
  KeyCode key = 0;
  void (*call)(App&) = nullptr;
};

struct NarrowingWindow {
  std::span<const NarrowingItem> items;
  std::span<const NarrowingKey> keys;
  // The status field's variable (the window declares its display). With shows_result the
  // status is STATUS_MESSAGE, centred in status_width: the narrowing in force, else what the last
  // item left there; without, only the narrowing, as it stands.
  std::string* status = nullptr;
  bool shows_result = false;
  int status_width = 0;
  void (*each_round)(App&) = nullptr;  // before the window is shown again
};

// The menu of the items on f (vertical, in the table's order: item n is items[n - 1]).
int narrowing_menu(Form& f, std::span<const NarrowingItem> items);

// The window's loop on its open form f and its menu, until Esc or Shift-Esc: re-read the
// settings, the category description, the status, the menu; F2, F3, F5 and F9 narrow (or change
// the selection), the window's keys call theirs, an item sets its mode and runs, and after every
// item the narrowing ends.
void run_narrowing_window(App& app, Form& f, int menu, std::string& description, const NarrowingWindow& w);

// The selection on three rows of f: "Category:", its code and `description` at (row, col); the
// months and the year of the date outputs on the row below; "(change above with F9 Selection)"
// from hint_col two rows below, the F9 picked out.
void show_selection(Form& f, App& app, int row, int col, int hint_col, std::string& description);

// The narrowing keys: F2 the name list to mark a start and a stop name, F3 the scan definition,
// F5 the name list to choose the tied name, F9 the Selection screen (which drops the marks).
// Returns false, doing nothing, for any other key.
bool narrowing_key(App& app, KeyCode key);

// The status text of the narrowing: RANGE_LABEL when names are marked, else `otherwise`; then
// "   Scan Names" after it when a scan is in force (once: `otherwise` may end with it already).
std::string narrowing_status(const App& app, std::string_view otherwise);

// After an output or an operation: the marks, the tied name and the scan are dropped.
void end_narrowing(App& app);

}  // namespace rostella
