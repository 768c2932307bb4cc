/*
 * Checks the dates that a repeating pattern gives within one year, the checks made on the
 * pattern's fields, and the choice of the year. A pattern is a span of months and days with either
 * a day of the month (A) or a day of the week (B), and a weekday also needs a repetition. The
 * helpers build a pattern from short texts and collect its series, so that each table row can
 * state its dates as month and day.
 */
#include "rules/date_series.hpp"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace rostella {
namespace {

// Both ends of the span are given as "mmdd". In the rows below, b counts Monday as 2, Wednesday as
// 4 and Friday as 6, with 8 for every day; rep 1 and 2 pick the first and second such weekday, 5
// takes every week and 6 every other week. Zero leaves a field unset.
DatePattern pattern(std::string_view from, std::string_view to, int a, int b, int rep) {
  DatePattern p;
  p.start_month = from.substr(0, 2);
  p.start_day = from.substr(2, 2);
  p.end_month = to.substr(0, 2);
  p.end_day = to.substr(2, 2);
  p.day_of_month = static_cast<std::uint8_t>(a);
  p.day_of_week = static_cast<std::uint8_t>(b);
  p.repetition = static_cast<std::uint8_t>(rep);
  return p;
}

// The series as "mmdd" texts.
std::vector<std::string> series(const DatePattern& p, int year) {
  std::vector<std::string> out;
  DateSeries s(p, year);
  YearMonthDay d;
  // The loop ends on done(), not on a false from next_day(), so a step that gives no date does not
  // cut the list short.
  while (!s.done())
    if (s.next_day(d)) out.push_back(two_digits(d.month).str() + two_digits(d.day).str());
  return out;
}

using V = std::vector<std::string>;

// Second Mondays from January 15, 2027, traced: the Mondays left in January are the 18th and the
// 25th, so the second is the 25th, while February counts from its own first day and gives the 8th.
// A day the month lacks is skipped, not moved: day 31 gives seven dates a year, and day 29 gives
// one in February only in a leap year.
TEST(DateSeries, ThePatternsOverACommonAndALeapYear) {
  struct Case {
    const char* what;
    DatePattern p;
    int year;
    V want;
  };
  const Case cases[] = {
      {"first Mondays, 2027",
       pattern("0101", "1231", 0, 2, 1),
       2027,
       {"0104", "0201", "0301", "0405", "0503", "0607", "0705", "0802", "0906", "1004", "1101", "1206"}},
      {"first Mondays, 2028",
       pattern("0101", "1231", 0, 2, 1),
       2028,
       {"0103", "0207", "0306", "0403", "0501", "0605", "0703", "0807", "0904", "1002", "1106", "1204"}},
      // Counted from the span's start: the first Monday on or after January 15, then the real firsts.
      {"first Mondays from mid-January", pattern("0115", "0331", 0, 2, 1), 2027, {"0118", "0201", "0301"}},
      {"second Mondays from mid-January", pattern("0115", "0228", 0, 2, 2), 2027, {"0125", "0208"}},
      {"every other Friday of January", pattern("0101", "0131", 0, 6, 6), 2027, {"0101", "0115", "0129"}},
      // Every other week runs on across the month's end.
      {"every other Friday over a month end",
       pattern("0120", "0228", 0, 6, 6),
       2027,
       {"0122", "0205", "0219"}},
      {"every Wednesday of March",
       pattern("0301", "0331", 0, 4, 5),
       2028,
       {"0301", "0308", "0315", "0322", "0329"}},
      {"day 31",
       pattern("0101", "1231", 31, 0, 0),
       2027,
       {"0131", "0331", "0531", "0731", "0831", "1031", "1231"}},
      {"day 29, common year", pattern("0101", "0331", 29, 0, 0), 2027, {"0129", "0329"}},
      {"day 29, leap year", pattern("0101", "0331", 29, 0, 0), 2028, {"0129", "0229", "0329"}},
      {"every day of five days",
       pattern("0301", "0305", 0, 8, 0),
       2027,
       {"0301", "0302", "0303", "0304", "0305"}},
      {"every day over February's end",
       pattern("0227", "0302", 0, 8, 0),
       2028,
       {"0227", "0228", "0229", "0301", "0302"}},
  };
  for (const Case& c : cases) EXPECT_EQ(series(c.p, c.year), c.want) << c.what;
}

// Each row checks one field against the whole pattern. A value out of its range fails without a
// message, while one that conflicts with another field carries a message. The end day is compared
// with the start day only within the same month: 05/10 to 05/09 fails, 05/10 to 06/01 passes.
TEST(DateSeries, TheChecksInTheirOrder) {
  using F = PatternField;
  const PatternCheck pass{};
  // A failure with an empty message, so a row expecting it also proves that no text is given.
  const PatternCheck beep{false, {}};
  struct Case {
    const char* what;
    F field;
    DatePattern p;
    PatternCheck want;
  };
  const Case cases[] = {
      {"start month 00", F::StartMonth, pattern("0010", "1231", 0, 2, 1), beep},
      {"start month 13", F::StartMonth, pattern("1310", "1231", 0, 2, 1), beep},
      {"start month blank", F::StartMonth, pattern("  10", "1231", 0, 2, 1), beep},
      {"start day 32", F::StartDay, pattern("0132", "1231", 0, 2, 1), beep},
      {"end month 13", F::EndMonth, pattern("0110", "1331", 0, 2, 1), beep},
      {"end month before start",
       F::EndMonth,
       pattern("0310", "0231", 0, 2, 1),
       {false, kEndMonthBeforeStart}},
      {"end month as start", F::EndMonth, pattern("0310", "0331", 0, 2, 1), pass},
      {"end day 00", F::EndDay, pattern("0310", "0400", 0, 2, 1), beep},
      {"a single day", F::EndDay, pattern("0510", "0510", 0, 2, 1), {false, kEndDayAfterStart}},
      {"end day before start, same month",
       F::EndDay,
       pattern("0510", "0509", 0, 2, 1),
       {false, kEndDayAfterStart}},
      {"end day before start, later month", F::EndDay, pattern("0510", "0601", 0, 2, 1), pass},
      {"the day after", F::EndDay, pattern("0510", "0511", 0, 2, 1), pass},
      {"day of month 32", F::DayOfMonth, pattern("0101", "1231", 32, 0, 0), beep},
      {"neither A nor B", F::DayOfWeek, pattern("0101", "1231", 0, 0, 0), {false, kChooseAOrB}},
      {"both A and B", F::DayOfWeek, pattern("0101", "1231", 5, 2, 0), {false, kChooseAOrB}},
      {"day of week 9", F::DayOfWeek, pattern("0101", "1231", 0, 9, 0), beep},
      {"A alone", F::DayOfWeek, pattern("0101", "1231", 5, 0, 0), pass},
      {"every day", F::DayOfWeek, pattern("0101", "1231", 0, 8, 0), pass},
      {"a weekday without repetition",
       F::Repetition,
       pattern("0101", "1231", 0, 3, 0),
       {false, kRepetitionWithWeekday}},
      {"a repetition with A",
       F::Repetition,
       pattern("0101", "1231", 5, 0, 1),
       {false, kRepetitionWithWeekday}},
      {"repetition 7", F::Repetition, pattern("0101", "1231", 0, 3, 7), beep},
      {"every day needs no repetition", F::Repetition, pattern("0101", "1231", 0, 8, 0), pass},
      {"a weekday with its repetition", F::Repetition, pattern("0101", "1231", 0, 3, 6), pass},
  };
  for (const Case& c : cases) EXPECT_EQ(check_pattern(c.field, c.p), c.want) << c.what;
}

// A weekday pattern cannot stay yearly, since its dates move: the first Monday of January is the
// 4th in 2027 and the 3rd in 2028. A blank year is therefore filled in.
TEST(DateSeries, TheYearThroughTheTwoDigitWindow) {
  struct Case {
    const char* stored;
    int b;
    int current;
    int want_year;
    const char* want_stored;
  };
  const Case cases[] = {
      {"  ", 2, 2026, 2026, "26"},  // a weekday fills in the current year's two digits
      {"  ", 8, 2026, 2026, "26"}, {"  ", 2, 2000, 2000, "00"},
      {"  ", 0, 2026, 2026, "  "},  // a day of the month keeps the dates yearly
      {"95", 2, 2026, 1995, "95"}, {"05", 0, 2026, 2005, "05"},
      {"30", 2, 2026, 2030, "30"},  // the window ends four years after the current one
      {"31", 2, 2026, 1931, "31"},
  };
  for (const Case& c : cases) {
    // Sets exactly one of A and B, as a valid pattern has.
    DatePattern p = pattern("0101", "1231", c.b == 0 ? 1 : 0, c.b, 0);
    Text<2> year(c.stored);
    // The call may rewrite the stored year through its argument, so the text is compared only
    // afterwards.
    EXPECT_EQ(series_year(year, p, c.current), c.want_year) << c.stored << " in " << c.current;
    EXPECT_EQ(year, Text<2>(c.want_stored)) << c.stored << " in " << c.current;
  }
}

}  // namespace
}  // namespace rostella
