/*
 * Lays the days of one month into a fixed grid and marks each with its layer, working from day
 * serials.
 */
#include "rules/calendar_grid.hpp"

#include "data/day_serial.hpp"

namespace rostella {

MonthGrid month_grid(int year, int month, const std::bitset<32>& event_days, std::int32_t today) {
  MonthGrid g;
  const std::int32_t first = day_serial(year, month, 1);
  // For December this asks for month 13, so day_serial() must carry it into the next year.
  g.days = date_from_serial(day_serial(year, month + 1, 1) - 1).day;
  g.offset = weekday(first);
  const YearMonthDay now = date_from_serial(today);
  const YearMonthDay shown = date_from_serial(first);
  const bool current = now.year == shown.year && now.month == shown.month;
  for (int r = 0; r < 6; ++r)
    for (int c = 0; c < 7; ++c) {
      // With the first on a Wednesday (offset 3), row 0 column 3 gives 0 + 3 + 1 - 3 = 1.
      const int day = 7 * r + c + 1 - g.offset;
      CalCell& cell = g.cells[static_cast<std::size_t>(r)][static_cast<std::size_t>(c)];
      if (day < 1 || day > g.days) continue;
      cell.day = day;
      if (event_days.test(static_cast<std::size_t>(day)))
        cell.layer = CalLayer::Event;
      else if (current && day == now.day)
        cell.layer = CalLayer::Today;
    }
  return g;
}

}  // namespace rostella
