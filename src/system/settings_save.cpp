/*
 * Saves the edited settings only when they differ from as_read_, the record the screen started
 * from, and reports a conflict when the stored record has changed meanwhile. reread() then adopts
 * now_, which that save left behind.
 */
#include "system/settings_save.hpp"

#include "data/file_error.hpp"
#include "screen/device_error.hpp"
#include "screen/stop_dialog.hpp"

namespace rostella {

SaveResult SettingsSave::save() {
  if (encode_settings(app_.set) == encode_settings(as_read_)) return SaveResult::Close;
  if (app_.setup_file.write_if_unchanged(as_read_, app_.set, now_)) {
    // The next save compares with what was just written.
    as_read_ = app_.set;
    return SaveResult::Close;
  }
  if (app_.setup_file.error() == FileError::ChangedElsewhere) return SaveResult::ChangedElsewhere;
  stop_dialog(app_.screen, app_.setup_file.error_message());
  return SaveResult::Failed;
}

bool SettingsSave::reread() {
  // These screens have no message line: a notice says it.
  device_notice(app_.screen, file_error_text(FileError::ChangedElsewhere));
  app_.set = now_;
  as_read_ = now_;
  return true;
}

}  // namespace rostella
