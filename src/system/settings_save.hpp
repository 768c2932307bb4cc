// The save of the screens that edit the settings record (Setup 1, Setup 2, the Selection
// screen): a save that changed nothing writes nothing; a record another program has saved since
// the screen read it is not written over ("Record changed elsewhere", and the screen shows the
// record as it now is, to make the change again); a write that fails shows why in the stop
// dialog and keeps what was typed on the screen.
#pragma once

#include "screen/update_protocol.hpp"
#include "system/app.hpp"

namespace rostella {

class SettingsSave {
 public:
  // Takes app.set, just read from SETUP.FIL, as the record the screen shows.
  explicit SettingsSave(App& app) : app_(app), as_read_(app.set) {}

  // Writes app.set for FormHandler::save().
  SaveResult save();
  // For FormHandler::reread() after ChangedElsewhere: says so, and puts the stored record into
  // app.set (the next save is checked against it).
  bool reread();

 private:
  App& app_;
  SettingsRecord as_read_;
  SettingsRecord now_;
};

}  // namespace rostella
