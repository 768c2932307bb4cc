#include "rules/alarm_window.hpp"

#include <cstdio>

#include "data/day_serial.hpp"

namespace rostella {

std::string alarm_pass_end(int year, int from_month, int from_day, std::int32_t today, int days) {
  for (int m = from_month; m <= 12; ++m)
    for (int d = m == from_month ? from_day : 1; d <= 31; ++d)
      if (day_serial(year, m, d) - today >= days) return two_digits(m).str() + two_digits(d).str();
  return "13";
}

bool alarm_reaches_next_year(std::int32_t today, int days) {
  return date_from_serial(today + days).year > date_from_serial(today).year;
}

std::string alarm_text(int count) {
  if (count <= 0) return std::string(kAlarmTextWidth, ' ');
  // The field holds three digits; a larger count keeps the field's width and says "more".
  if (count > 999) return "Date Alarm:999+";
  char buf[32];
  std::snprintf(buf, sizeof buf, "Date Alarms:%3d", count);
  return buf;
}

}  // namespace rostella
