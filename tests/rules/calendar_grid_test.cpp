#include "rules/calendar_grid.hpp"

#include <gtest/gtest.h>

#include <string>

#include "data/day_serial.hpp"

namespace rostella {
namespace {

// The grid as the calendar shows it: each row seven two-character cells two blanks apart.
std::string rows_of(const MonthGrid& g) {
  std::string out;
  for (const auto& row : g.cells) {
    std::string line;
    for (const CalCell& c : row) {
      if (!line.empty()) line += "  ";
      line += c.day == 0 ? "  " : (c.day < 10 ? " " : "") + std::to_string(c.day);
    }
    out += line + "\n";
  }
  return out;
}

const std::int32_t kSomeOtherDay = day_serial(1999, 6, 15);

TEST(CalendarGrid, AMonthStartingOnSundayFillsFourRowsWhenItHas28Days) {
  // February 2026 begins on a Sunday.
  const MonthGrid g = month_grid(2026, 2, {}, kSomeOtherDay);
  EXPECT_EQ(g.offset, 0);
  EXPECT_EQ(g.days, 28);
  EXPECT_EQ(rows_of(g),
            " 1   2   3   4   5   6   7\n"
            " 8   9  10  11  12  13  14\n"
            "15  16  17  18  19  20  21\n"
            "22  23  24  25  26  27  28\n"
            "                          \n"
            "                          \n");
}

TEST(CalendarGrid, AMonthStartingOnSaturdayWith31DaysUsesSixRows) {
  // August 2026 begins on a Saturday.
  const MonthGrid g = month_grid(2026, 8, {}, kSomeOtherDay);
  EXPECT_EQ(g.offset, 6);
  EXPECT_EQ(rows_of(g),
            "                         1\n"
            " 2   3   4   5   6   7   8\n"
            " 9  10  11  12  13  14  15\n"
            "16  17  18  19  20  21  22\n"
            "23  24  25  26  27  28  29\n"
            "30  31                    \n");
  EXPECT_EQ(g.cells[5][1].day, 31);
}

TEST(CalendarGrid, DecemberAndALeapFebruaryHaveTheirDays) {
  EXPECT_EQ(month_grid(2026, 12, {}, kSomeOtherDay).days, 31);
  EXPECT_EQ(month_grid(2028, 2, {}, kSomeOtherDay).days, 29);
  EXPECT_EQ(month_grid(1900, 2, {}, kSomeOtherDay).days, 28);
}

TEST(CalendarGrid, LayersOfTodayAndEventDays) {
  const std::int32_t today = day_serial(2026, 8, 12);  // row 3, Wednesday
  std::bitset<32> events;
  events.set(3);
  events.set(31);

  const MonthGrid g = month_grid(2026, 8, events, today);
  EXPECT_EQ(g.cells[2][3].day, 12);
  EXPECT_EQ(g.cells[2][3].layer, CalLayer::Today);
  EXPECT_EQ(g.cells[1][1].layer, CalLayer::Event);  // the 3rd
  EXPECT_EQ(g.cells[5][1].layer, CalLayer::Event);  // the 31st
  EXPECT_EQ(g.cells[1][2].layer, CalLayer::Ordinary);
  EXPECT_EQ(g.cells[0][0].layer, CalLayer::Ordinary);  // blank cell before the 1st

  // Today with a date on it shows as an event day.
  events.set(12);
  EXPECT_EQ(month_grid(2026, 8, events, today).cells[2][3].layer, CalLayer::Event);
  // Today's day in another year, or another month, is ordinary.
  EXPECT_EQ(month_grid(2027, 8, {}, today).cells[1][4].day, 12);
  EXPECT_EQ(month_grid(2027, 8, {}, today).cells[1][4].layer, CalLayer::Ordinary);
  EXPECT_EQ(month_grid(2026, 9, {}, today).cells[1][6].day, 12);
  EXPECT_EQ(month_grid(2026, 9, {}, today).cells[1][6].layer, CalLayer::Ordinary);
}

}  // namespace
}  // namespace rostella
