// The delete check of the name form: a name that still has notes or dates is kept.
#include "procedures/catalogue.hpp"
#include "screen/stop_dialog.hpp"

namespace rostella {

bool DEL_EDIT(App& app) {
  const std::int32_t recno = app.names_file.record_number();
  // One probe of the name key of the dates, counted on its index: the records of this name from
  // its first date on (notes sort after dates), before the next name's first key.
  DateRecord from, to;
  from.DAT_NAMEPTR = recno;
  from.DAT_KIND = "D";
  from.DAT_MONTH = "00";
  from.DAT_DAY = "00";
  to.DAT_NAMEPTR = recno + 1;
  const std::int64_t tied = app.dates_file.count_between(DateKey::Name, from, to);
  // A dates file that cannot be read cannot say the name is free of them: it is kept.
  if (tied < 0) {
    stop_if_failed(app.screen, app.dates_file);
    return true;
  }
  if (tied > 0) {
    app.screen.beep();
    app.STATUS_MESSAGE = "Must delete DATES/NOTES first";
    return true;
  }
  return false;
}

}  // namespace rostella
