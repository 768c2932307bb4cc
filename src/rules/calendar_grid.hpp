// The month grid of the calendar view: six week rows of seven weekday columns (Sunday first),
// each cell a day of the month or 0 (outside the month), and the display layer of each day.
// Pure; the month's event days and today are passed in.
#pragma once

#include <array>
#include <bitset>
#include <cstdint>

namespace rostella {

enum class CalLayer {
  Ordinary,  // every other day, and the blank cells outside the month
  Today,     // today, in the current month and year, when no date falls on it
  Event,     // a date record falls on the day
};

struct CalCell {
  int day = 0;  // 1..31, 0 outside the month
  CalLayer layer = CalLayer::Ordinary;
};

struct MonthGrid {
  int days = 0;    // days in the month
  int offset = 0;  // weekday of the first (0 = Sunday): the blank cells before it
  std::array<std::array<CalCell, 7>, 6> cells{};
};

// event_days[d] is set when a date record falls on day d of the month.
MonthGrid month_grid(int year, int month, const std::bitset<32>& event_days, std::int32_t today);

}  // namespace rostella
