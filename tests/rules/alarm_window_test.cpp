#include "rules/alarm_window.hpp"

#include <gtest/gtest.h>

#include <vector>

#include "data/day_serial.hpp"

namespace rostella {
namespace {

TEST(AlarmWindow, TheMonthDayTextsInsideTheWindow) {
  using S = std::vector<MonthDayStretch>;
  // Seven days from June 15: the 22nd is the first day outside.
  EXPECT_EQ(alarm_stretches(2026, day_serial(2026, 6, 15), 7), (S{{"0615", "0622"}}));
  // From June 28, 4 days (to July 1): 06/31 is July 1, inside, and so is 07/01.
  EXPECT_EQ(alarm_stretches(2026, day_serial(2026, 6, 28), 4), (S{{"0628", "0702"}}));
  EXPECT_EQ(alarm_stretches(2026, day_serial(2026, 6, 28), 3), (S{{"0628", "0631"}}));
  // A window ending on March 1 of a common year: 02/29 (March 1) is inside, 02/30 (March 2)
  // and 02/31 are not, 03/01 is again.
  EXPECT_EQ(alarm_stretches(2027, day_serial(2027, 2, 23), 7), (S{{"0223", "0230"}, {"0301", "0302"}}));
  // Ending on February 29 of a leap year: 02/30 is March 1, outside.
  EXPECT_EQ(alarm_stretches(2028, day_serial(2028, 2, 28), 2), (S{{"0228", "0230"}}));
  // Past the year's end the pass runs to the last date; the next year's pass from January 1.
  EXPECT_EQ(alarm_stretches(2026, day_serial(2026, 12, 30), 5), (S{{"1230", "13"}}));
  EXPECT_EQ(alarm_stretches(2027, day_serial(2026, 12, 30), 5), (S{{"0101", "0104"}}));
  EXPECT_EQ(alarm_stretches(2027, day_serial(2026, 12, 31), 1), S{});
  // On March 1 of a common year the window begins with 02/29; on May 1 with 04/31 (May 1).
  EXPECT_EQ(alarm_stretches(2027, day_serial(2027, 3, 1), 2), (S{{"0229", "0231"}, {"0301", "0303"}}));
  EXPECT_EQ(alarm_stretches(2027, day_serial(2027, 5, 1), 1), (S{{"0431", "0502"}}));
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
