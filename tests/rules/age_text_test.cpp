/*
 * Checks the text that tells how far a stored month, day and two-digit year lie from a given day.
 * Each table row holds today as numbers and the stored date as texts; the loop turns today into a
 * day serial and compares the text that comes back. Several rows sit on either side of a limit so
 * that a shift of one shows: 61 and 62 days ahead, 24 and 25 months back. A second test passes two
 * day serials to the span function directly.
 */
#include "rules/age_text.hpp"

#include <gtest/gtest.h>

namespace rostella {
namespace {

struct AgeCase {
  const char* why;
  int today_y, today_m, today_d;
  const char* mm;
  const char* dd;
  // Two blanks mean a date without a year, which gives an empty text.
  const char* yy;
  const char* expected;
};

// The change of century, traced: January 1, 2026 to January 1, 2030 is 1461 days, and 364 more
// reach December 31, day 1825. Year 30 is then read as 1930, hence 95 years.
TEST(AgeText, Table) {
  const AgeCase cases[] = {
      {"a yearly date has no age", 2026, 12, 23, "12", "25", "  ", ""},
      {"today", 2026, 12, 23, "12", "23", "26", "Age: 0 DAYS"},
      {"10 days ahead, in the next year", 2026, 12, 23, "01", "02", "27", "To go: 10 DAYS"},
      {"61 days ahead is still days", 2026, 12, 23, "02", "22", "27", "To go: 61 DAYS"},
      {"62 days ahead is months", 2026, 12, 23, "02", "23", "27", "To go: 2 MOS"},
      {"100 days ahead: the month of April 2 is not yet complete", 2026, 12, 23, "04", "02", "27",
       "To go: 3 MOS"},
      {"a date next year, a year and two days ahead", 2026, 12, 23, "12", "25", "27", "To go: 12 MOS"},
      {"five days ago", 2026, 12, 23, "12", "18", "26", "Age: 5 DAYS"},
      {"40 years ago yesterday", 2026, 12, 23, "12", "22", "86", "Age: 40 YRS"},
      {"40 years ago tomorrow is not yet 40", 2026, 12, 23, "12", "24", "86", "Age: 39 YRS"},
      {"exactly 24 months is still months", 2026, 12, 23, "12", "23", "24", "Age: 24 MOS"},
      {"25 months is years", 2026, 12, 23, "11", "23", "24", "Age: 2 YRS"},
      {"a year five ahead is the previous century", 2026, 12, 23, "12", "23", "31", "Age: 95 YRS"},
      {"four years ahead still counts down", 2026, 12, 23, "12", "23", "30", "To go: 4 YRS"},
      {"1824 days ahead counts down", 2026, 1, 1, "12", "30", "30", "To go: 4 YRS"},
      {"1825 days ahead is an age from the previous century", 2026, 1, 1, "12", "31", "30", "Age: 95 YRS"},
      {"born Feb 29: the day before the birthday month ends", 2027, 2, 28, "02", "29", "00", "Age: 26 YRS"},
      {"born Feb 29: March 1 of a common year", 2027, 3, 1, "02", "29", "00", "Age: 27 YRS"},
      {"Feb 29 of a common year is March 1", 2026, 12, 23, "02", "29", "27", "To go: 2 MOS"},
      {"letters in the year: no age", 2026, 12, 23, "12", "25", "1a", ""},
  };
  for (const AgeCase& c : cases) {
    const Text<2> mm(c.mm), dd(c.dd), yy(c.yy);
    EXPECT_EQ(age_text(mm, dd, yy, day_serial(c.today_y, c.today_m, c.today_d)), c.expected) << c.why;
  }
}

TEST(AgeText, SpanOfAnEarlierDateAfterALaterOneIsAsterisks) {
  EXPECT_EQ(span_text(day_serial(2026, 1, 2), day_serial(2026, 1, 1)), "**************");
  // The bare span has no "Age: " before it.
  EXPECT_EQ(span_text(day_serial(1900, 3, 1), day_serial(2026, 3, 1)), "126 YRS");
}

}  // namespace
}  // namespace rostella
