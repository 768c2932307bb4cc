#include "rules/alarm_window.hpp"

#include <gtest/gtest.h>

#include "data/day_serial.hpp"

namespace rostella {
namespace {

TEST(AlarmWindow, WhereAPassEnds) {
  // Seven days from June 15: the 22nd is the first day outside.
  EXPECT_EQ(alarm_pass_end(2026, 6, 15, day_serial(2026, 6, 15), 7), "0622");
  // From June 28, 4 days (to July 1): 06/31 is July 1, inside; July 2 is the first outside.
  EXPECT_EQ(alarm_pass_end(2026, 6, 28, day_serial(2026, 6, 28), 4), "0702");
  EXPECT_EQ(alarm_pass_end(2026, 6, 28, day_serial(2026, 6, 28), 3), "0631");
  // February 28 of a common year, 2 days: 02/29 is March 1 (inside), 02/30 March 2 ends the pass.
  EXPECT_EQ(alarm_pass_end(2027, 2, 28, day_serial(2027, 2, 28), 2), "0230");
  // Past the year's end the pass runs to the last date; the next year's pass from January 1.
  EXPECT_EQ(alarm_pass_end(2026, 12, 30, day_serial(2026, 12, 30), 5), "13");
  EXPECT_EQ(alarm_pass_end(2027, 1, 1, day_serial(2026, 12, 30), 5), "0104");
  EXPECT_EQ(alarm_pass_end(2027, 1, 1, day_serial(2026, 12, 31), 1), "0101");
}

TEST(AlarmWindow, TheWindowReachesTheNextYearOnlyWhenItsLastDayDoes) {
  // today + days is the first day outside the window.
  EXPECT_TRUE(alarm_reaches_next_year(day_serial(2026, 12, 30), 5));
  EXPECT_TRUE(alarm_reaches_next_year(day_serial(2026, 12, 31), 1));
  EXPECT_FALSE(alarm_reaches_next_year(day_serial(2026, 12, 30), 1));
  EXPECT_FALSE(alarm_reaches_next_year(day_serial(2026, 9, 1), 99));
}

TEST(AlarmWindow, Text) {
  EXPECT_EQ(alarm_text(0), "               ");
  EXPECT_EQ(alarm_text(3), "Date Alarms:  3");
  EXPECT_EQ(alarm_text(42), "Date Alarms: 42");
  EXPECT_EQ(alarm_text(999), "Date Alarms:999");
  EXPECT_EQ(alarm_text(1000), "Date Alarm:999+");
}

}  // namespace
}  // namespace rostella
