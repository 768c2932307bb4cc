/*
 * Fills the shared names buffer for a list row, and sends a one-name key to its procedure, setting
 * the App's mode field first because that procedure receives nothing but the App.
 */
#include "procedures/name_lists.hpp"

#include "data/name_keys.hpp"
#include "procedures/catalogue.hpp"

namespace rostella {

ReadResult NameListHandler::fetch(std::int32_t recno) {
  const ReadResult r = fetch_record(app_.screen, app_.names_file, recno, app_.nam);
  // Blanks the key copies only after a good read; a failed read's result goes back unchanged.
  if (r == ReadResult::Ok) undo_substitutions(app_.nam);
  return r;
}

void NameListHandler::clear() {
  NamesFile::clear(app_.nam);
}

void NameListHandler::form() {
  UPDT_NME(app_);
}

// Keep these keys the same as the cases of for_one_name, which ignores others silently.
bool one_name_key(KeyCode key) {
  return key == key::F2 || key == key::F3 || key == key::F4 || key == key::F5 || key == key::F8;
}

void for_one_name(App& app, KeyCode key) {
  switch (key) {
    case key::F2:
      app.ENVELOPE_MODE = PRINT_ONE_NAME;
      ENVELOPE(app);
      break;
    case key::F3:
      app.LABEL_MODE = PRINT_ONE_NAME;
      PRT_LBLS(app);
      break;
    case key::F8:
      app.LABEL_MODE = PRINT_ONE_NAME;
      ROLODEX(app);
      break;
    case key::F4:
    case key::F5:
      app.DATE_VIEW_MODE = key == key::F4 ? DATE_VIEW_NAME_NOTES : DATE_VIEW_NAME_DATES;
      SHOW_DTE(app);
      break;
    default:
      break;
  }
}

}  // namespace rostella
