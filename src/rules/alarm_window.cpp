#include "rules/alarm_window.hpp"

#include <cstdio>

#include "data/day_serial.hpp"

namespace rostella {

std::vector<MonthDayStretch> alarm_stretches(int year, std::int32_t today, int days) {
  std::vector<MonthDayStretch> out;
  bool inside = false;
  for (int m = 1; m <= 12; ++m)
    for (int d = 1; d <= 31; ++d) {
      const std::int32_t n = day_serial(year, m, d) - today;
      const bool in_window = n >= 0 && n < days;
      const std::string text = two_digits(m).str() + two_digits(d).str();
      if (in_window && !inside) out.push_back({text, {}});
      if (!in_window && inside) out.back().to = text;
      inside = in_window;
      // A real day past the window: every later text is a later day still.
      if (n >= days && d <= days_in_month(year, m)) return out;
    }
  if (inside) out.back().to = "13";
  return out;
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
