// ALARM_CK: counts the dates that fall within the next SET_ALARM_DAYS days (today included),
// every date taken as a yearly event, and returns the main menu's alarm text. A pass over the
// dates in month/day order counts those whose day this year is inside the window; near the
// year's end a second pass looks at their days in the next year. Each pass is counted on the date key over
// the stretches of month/day texts inside the window, so no record is read and the time depends
// on the window, not on the file.
#include <algorithm>
#include <vector>

#include "dates/dates.hpp"
#include "procedures/catalogue.hpp"
#include "rules/alarm_window.hpp"

namespace rostella {

std::string ALARM_CK(App& app) {
  const int days = app.set.SET_ALARM_DAYS;
  if (days == 0) return alarm_text(0);

  const LocalDateTime now = app.clock.now();
  const std::int32_t today = day_serial(now.year, now.month, now.day);
  std::vector<MonthDayStretch> stretches = alarm_stretches(now.year, today, days);
  if (alarm_reaches_next_year(today, days)) {
    const std::vector<MonthDayStretch> next = alarm_stretches(now.year + 1, today, days);
    stretches.insert(stretches.end(), next.begin(), next.end());
  }
  std::int64_t count = 0;
  for (const MonthDayStretch& s : stretches) {
    const std::int64_t n =
        app.dates_file.count_between(DateKey::Date, date_key_at(s.from), date_key_at(s.to));
    // A file that cannot be read raises no alarm; the menu has no place to say more.
    if (n < 0) return alarm_text(0);
    count += n;
  }
  return alarm_text(static_cast<int>(std::min<std::int64_t>(count, 1000)));
}

}  // namespace rostella
