// The delete check of the name form: a name that still has notes or dates is kept.
#include "procedures/catalogue.hpp"
#include "screen/stop_dialog.hpp"

namespace rostella {

bool DEL_EDIT(App& app) {
  const std::int32_t recno = app.names_file.record_number();
  for (std::string_view kind : {"N", "D"}) {
    app.dat.DAT_NAMEPTR = recno;
    app.dat.DAT_KIND = kind;
    app.dat.DAT_MONTH = "00";
    app.dat.DAT_DAY = "00";
    app.dat.DAT_YEAR.clear();
    app.dat.DAT_TIME = 0;
    app.dates_file.set_position(DateKey::Name, app.dat);
    const bool found = app.dates_file.next(app.dat);
    // A dates file that cannot be read cannot say the name is free of them: it is kept.
    if (!found && stop_if_failed(app.screen, app.dates_file)) return true;
    if (found && app.dat.DAT_NAMEPTR == recno) {
      app.screen.beep();
      app.STATUS_MESSAGE = "Must delete DATES/NOTES first";
      return true;
    }
  }
  return false;
}

}  // namespace rostella
