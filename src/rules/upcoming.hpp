// The lines of `rostella upcoming`: the dates due today and in the days after it, one line each,
// every date taken as a yearly event, as the start-up alarm counts them. Pure; today is passed in.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>

#include "data/records.hpp"

namespace rostella {

// The years whose month/days may fall in the window of `days` days from today, first and last
// (the year of today + days, as the alarm's second pass takes it).
struct UpcomingYears {
  int first = 0;
  int last = 0;
};
UpcomingYears upcoming_years(std::int32_t today, int days);

// A date's line, in code page 437: the day it falls on with its weekday ("Fri 12/25/2026"), the
// two description lines in their widths, the tied name (blank for none) and the age text where
// the year is known, two blanks between the parts; no blanks at the end.
std::string upcoming_line(std::int32_t on, const DateRecord& d, std::string_view tied_name,
                          std::int32_t today);

}  // namespace rostella
