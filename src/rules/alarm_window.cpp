#include "rules/alarm_window.hpp"

#include <cstdio>

#include "data/day_serial.hpp"

namespace rostella {

std::int32_t alarm_offset(const Text<2>& month, const Text<2>& day, int year, std::int32_t today) {
  return day_serial(year, two_digit_value(month), two_digit_value(day)) - today;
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
