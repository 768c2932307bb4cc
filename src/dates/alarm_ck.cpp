// ALARM_CK: counts the dates that fall within the next SET_ALARM_DAYS days (today included),
// every date taken as a yearly event, and returns the main menu's alarm text. It reads the
// dates file in month/day order from today on and stops at the first date past the window, so
// it reads only the dates of the window (and, near the year's end, those of early January).
#include "rules/alarm_window.hpp"
#include "system/catalogue.hpp"

namespace rostella {

std::string ALARM_CK(App& app) {
  const int days = app.set.SET_ALARM_DAYS;
  if (days == 0) return alarm_text(0);

  const LocalDateTime now = app.clock.now();
  const std::int32_t today = day_serial(now.year, now.month, now.day);
  DatesFile& file = app.dates_file;
  DateRecord& d = app.dat;
  DatesFile::clear(d);
  d.DAT_KIND = "D";
  d.DAT_MONTH = two_digits(now.month);
  d.DAT_DAY = two_digits(now.day);
  d.DAT_TIME = 0;
  file.set_position(DateKey::Date, d);

  int count = 0;
  int year = now.year;
  for (;;) {
    while (file.next(d) && d.DAT_KIND == "D") {
      const std::int32_t n = alarm_offset(d.DAT_MONTH, d.DAT_DAY, year, today);
      if (n >= days) break;  // month/day order: nothing later falls in the window this year
      // Past 999 the text says no more than "999+": stop counting there.
      if (n >= 0 && ++count > 999) return alarm_text(count);
    }
    if (date_from_serial(today + days).year <= year) break;
    ++year;
    file.set_before_first(DateKey::Date);
  }
  return alarm_text(count);
}

}  // namespace rostella
