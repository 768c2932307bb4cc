// ALARM_CK: counts the dates that fall within the next SET_ALARM_DAYS days (today included),
// every date taken as a yearly event, and returns the main menu's alarm text. A pass over the
// dates in month/day order from today's ends at the first date past the window; near the year's
// end a second pass looks at the next year from January 1. Each pass is counted on the date key
// between where it starts and where it ends, so no record is read and the time depends on the
// window, not on the file.
#include "rules/alarm_window.hpp"
#include "system/catalogue.hpp"

namespace rostella {
namespace {

DateRecord date_key(std::string_view month_day) {
  DateRecord d;
  d.DAT_KIND = "D";
  d.DAT_MONTH = month_day.substr(0, 2);
  d.DAT_DAY = month_day.size() > 2 ? month_day.substr(2, 2) : std::string_view();
  d.DAT_TIME = 0;
  return d;
}

}  // namespace

std::string ALARM_CK(App& app) {
  const int days = app.set.SET_ALARM_DAYS;
  if (days == 0) return alarm_text(0);

  const LocalDateTime now = app.clock.now();
  const std::int32_t today = day_serial(now.year, now.month, now.day);
  DatesFile& file = app.dates_file;

  const std::string from = two_digits(now.month).str() + two_digits(now.day).str();
  std::int64_t count =
      file.count_between(DateKey::Date, date_key(from), date_key(alarm_pass_end(now.year, now.month, now.day, today, days)));
  if (count >= 0 && alarm_reaches_next_year(today, days)) {
    const std::int64_t next = file.count_between(DateKey::Date, date_key("00"),
                                                 date_key(alarm_pass_end(now.year + 1, 1, 1, today, days)));
    count = next < 0 ? next : count + next;
  }
  // A file that cannot be read raises no alarm; the menu has no place to say more.
  return alarm_text(count < 0 ? 0 : static_cast<int>(std::min<std::int64_t>(count, 1000)));
}

}  // namespace rostella
