/*
 * Pins day-number arithmetic to known dates, then walks three centuries to show that dates,
 * serials and weekdays agree in both directions. Serial 0 falls on a Sunday, which lets a weekday
 * be the serial modulo 7, yet the display functions treat 0 as no date. Two-digit years are
 * resolved against a current year passed in, so results don't depend on the clock.
 */
#include "data/day_serial.hpp"

#include <gtest/gtest.h>

namespace rostella {
namespace {

TEST(DaySerial, FixedPointsOfTheCalendar) {
  EXPECT_EQ(day_serial(1800, 12, 28), 0);
  EXPECT_EQ(day_serial(1801, 1, 1), 4);
  EXPECT_EQ(day_serial(1900, 3, 1) - day_serial(1900, 2, 28), 1);  // 1900 is no leap year
  EXPECT_EQ(day_serial(2000, 3, 1) - day_serial(2000, 2, 28), 2);  // 2000 is one
  // Weekdays of well-known days (0 = Sunday).
  EXPECT_EQ(weekday(day_serial(1801, 1, 1)), 4);    // Thursday
  EXPECT_EQ(weekday(day_serial(1900, 1, 1)), 1);    // Monday
  EXPECT_EQ(weekday(day_serial(1969, 7, 20)), 0);   // Sunday
  EXPECT_EQ(weekday(day_serial(2000, 1, 1)), 6);    // Saturday
  EXPECT_EQ(weekday(day_serial(2026, 1, 1)), 4);    // Thursday
  EXPECT_EQ(weekday(day_serial(2100, 12, 31)), 5);  // Friday
}

TEST(DaySerial, EveryDayFrom1801To2100RoundTripsAndTheWeekdayAdvances) {
  std::int32_t expected = day_serial(1801, 1, 1);
  // The serial must grow by one per step. If days_in_month gave a day too many, day_serial would
  // roll it into the next month and the round trip would fail; a day too few would make the next
  // month's first serial overshoot expected.
  for (int y = 1801; y <= 2100; ++y)
    for (int m = 1; m <= 12; ++m)
      for (int d = 1; d <= days_in_month(y, m); ++d) {
        const std::int32_t s = day_serial(y, m, d);
        ASSERT_EQ(s, expected) << y << "-" << m << "-" << d;
        ASSERT_EQ(date_from_serial(s), (YearMonthDay{y, m, d})) << s;
        ASSERT_EQ(weekday(s), s % 7);
        ++expected;
      }
}

// Month overflow carries into the year as well: month 13 of 1995 is January 1996, and month 0 is
// December 1994.
TEST(DaySerial, DaysPastTheMonthRollForward) {
  struct Case {
    int y, m, d;
    YearMonthDay is;
  } cases[] = {
      {1995, 2, 29, {1995, 3, 1}},  // 02/29 in a non-leap year is March 1
      {1995, 2, 30, {1995, 3, 2}},  {1996, 2, 30, {1996, 3, 1}}, {1995, 4, 31, {1995, 5, 1}},
      {1995, 12, 32, {1996, 1, 1}}, {1995, 3, 0, {1995, 2, 28}}, {1995, 13, 1, {1996, 1, 1}},
      {1995, 0, 1, {1994, 12, 1}},
  };
  for (const Case& c : cases)
    EXPECT_EQ(date_from_serial(day_serial(c.y, c.m, c.d)), c.is) << c.m << "/" << c.d;
}

TEST(DaySerial, DisplayForms) {
  EXPECT_EQ(long_date(day_serial(1995, 1, 5)), "JAN  5,1995");
  EXPECT_EQ(long_date(day_serial(2026, 12, 31)), "DEC 31,2026");
  // Blanks keep the full width of a printed date, 11 here and 8 for mmddyy.
  EXPECT_EQ(long_date(0), std::string(11, ' '));
  EXPECT_EQ(mmddyy(day_serial(1995, 1, 5)), "01/05/95");
  EXPECT_EQ(mmddyy(day_serial(2007, 11, 30)), "11/30/07");
  EXPECT_EQ(mmddyy(0), std::string(8, ' '));

  struct Case {
    int h, m;
    const char* shown;
  } times[] = {{0, 0, "12:00AM"},  {0, 59, "12:59AM"}, {9, 5, " 9:05AM"},  {11, 59, "11:59AM"},
               {12, 0, "12:00PM"}, {13, 7, " 1:07PM"}, {23, 59, "11:59PM"}};
  // A minute is 6000 units, and the extra 4599 must be dropped, not rounded: 11:59 gives 719 *
  // 6000 + 4599 = 4318599, still minute 719.
  for (const Case& c : times) EXPECT_EQ(time_of_day((c.h * 60 + c.m) * 6000 + 4599), c.shown);

  EXPECT_EQ(DAY_NAMES[weekday(day_serial(2026, 3, 4))], "Wednesday");
  for (auto n : DAY_NAMES) EXPECT_EQ(n.size(), 9u);
}

// The result is the latest year with those digits not beyond current + 4: in 2026 the window is
// 1931 to 2030.
TEST(TwoDigitYear, WindowEndsFourYearsAfterTheCurrentYear) {
  struct Case {
    int yy, current, year;
  } cases[] = {
      {30, 2026, 2030}, {31, 2026, 1931}, {99, 2026, 1999}, {0, 2026, 2000},
      {26, 2026, 2026}, {29, 2025, 2029}, {30, 2025, 1930},  // the window moves with the year
      {4, 2100, 2104},  {5, 2100, 2005},  {99, 1995, 1999}, {0, 1995, 1900},
  };
  for (const Case& c : cases) EXPECT_EQ(full_year(c.yy, c.current), c.year) << c.yy << " in " << c.current;

  EXPECT_EQ(full_year(Text<2>("07"), 2026), 2007);
  // Text that isn't two digits yields 0, whereas the number 0 is a real year, 2000 in 2026.
  EXPECT_EQ(full_year(Text<2>("  "), 2026), 0);
  EXPECT_EQ(full_year(Text<2>("7 "), 2026), 0);
  EXPECT_EQ(two_digit_year(2005), Text<2>("05"));
  EXPECT_EQ(two_digit_year(1999), Text<2>("99"));
}

}  // namespace
}  // namespace rostella
