/*
 * Works out which years a window of days touches and formats one due date as a line of text. Days
 * are passed as serial numbers and converted by date_from_serial().
 */
#include "rules/upcoming.hpp"

#include <cstdio>

#include "data/day_serial.hpp"
#include "rules/age_text.hpp"

namespace rostella {

UpcomingYears upcoming_years(std::int32_t today, int days) {
  // Ten days from 12/25/2026 end on 01/04/2027, giving 2026 and 2027.
  return {date_from_serial(today).year, date_from_serial(today + days).year};
}

std::string upcoming_line(std::int32_t on, const DateRecord& d, std::string_view tied_name,
                          std::int32_t today) {
  // Indexed by weekday(), which must count from 0 for Sunday.
  static constexpr const char* kDays[] = {"Sun", "Mon", "Tue", "Wed", "Thu", "Fri", "Sat"};
  const YearMonthDay ymd = date_from_serial(on);
  char head[32];
  std::snprintf(head, sizeof head, "%s %02d/%02d/%04d", kDays[weekday(on)], ymd.month, ymd.day, ymd.year);
  std::string line = head;
  line += "  " + d.DAT_LINE1.str() + " " + d.DAT_LINE2.str();
  while (!tied_name.empty() && tied_name.back() == ' ') tied_name.remove_suffix(1);
  if (!tied_name.empty()) line += "  " + std::string(tied_name);
  // The age is reckoned at today, not at the day in the line's head.
  const std::string age = age_text(d.DAT_MONTH, d.DAT_DAY, d.DAT_YEAR, today);
  if (!age.empty()) line += "  " + age;
  while (!line.empty() && line.back() == ' ') line.pop_back();
  return line;
}

}  // namespace rostella
