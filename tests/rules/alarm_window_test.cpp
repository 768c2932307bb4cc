#include "rules/alarm_window.hpp"

#include <gtest/gtest.h>

#include "data/day_serial.hpp"

namespace rostella {
namespace {

TEST(AlarmWindow, OffsetsRollDaysPastTheMonthForward) {
  const std::int32_t feb28 = day_serial(2027, 2, 28);
  EXPECT_EQ(alarm_offset(Text<2>("02"), Text<2>("28"), 2027, feb28), 0);
  EXPECT_EQ(alarm_offset(Text<2>("02"), Text<2>("29"), 2027, feb28), 1);  // March 1 in a common year
  EXPECT_EQ(alarm_offset(Text<2>("02"), Text<2>("30"), 2027, feb28), 2);  // March 2
  EXPECT_EQ(alarm_offset(Text<2>("02"), Text<2>("30"), 2028, day_serial(2028, 2, 28)), 2);  // March 1 of a leap year
  EXPECT_EQ(alarm_offset(Text<2>("02"), Text<2>("27"), 2027, feb28), -1);
  EXPECT_EQ(alarm_offset(Text<2>("01"), Text<2>("01"), 2028, day_serial(2027, 12, 31)), 1);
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
