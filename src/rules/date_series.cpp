/*
 * Checks a mass-add pattern field by field, settles its year and walks its span day by day.
 * check_pattern judges later fields against earlier ones, so the fields have to be checked in the
 * order of the enum. series_year gives the year that DateSeries needs for its serial day numbers.
 * Each next_day call then consumes one day, keeping the weekday count and the alternation between
 * calls.
 */
#include "rules/date_series.hpp"

namespace rostella {
namespace {

bool in_range(const Text<2>& t, int lo, int hi) {
  const int v = two_digit_value(t);
  return v >= lo && v <= hi;
}

constexpr PatternCheck kPass{};
constexpr PatternCheck kBeep{false, {}};
constexpr PatternCheck fail(std::string_view message) {
  return {false, message};
}

}  // namespace

PatternCheck check_pattern(PatternField field, const DatePattern& p) {
  // Months and days compare as their two-digit texts, which orders them as numbers.
  switch (field) {
    case PatternField::StartMonth:
      return in_range(p.start_month, 1, 12) ? kPass : kBeep;
    case PatternField::StartDay:
      return in_range(p.start_day, 1, 31) ? kPass : kBeep;
    case PatternField::EndMonth:
      if (!in_range(p.end_month, 1, 12)) return kBeep;
      return p.end_month.view() < p.start_month.view() ? fail(kEndMonthBeforeStart) : kPass;
    case PatternField::EndDay:
      if (!in_range(p.end_day, 1, 31)) return kBeep;
      // A span within one month needs an end day after its start day: a single day is refused.
      if (p.end_day.view() <= p.start_day.view() && p.end_month.view() <= p.start_month.view())
        return fail(kEndDayAfterStart);
      return kPass;
    case PatternField::DayOfMonth:
      return p.day_of_month <= 31 ? kPass : kBeep;
    case PatternField::DayOfWeek:
      if (p.day_of_week > kEveryDay) return kBeep;
      // Equal sides mean that both choices are set or neither is.
      return (p.day_of_week > 0) == (p.day_of_month > 0) ? fail(kChooseAOrB) : kPass;
    case PatternField::Repetition:
      if (p.repetition > kEveryOtherWeek) return kBeep;
      if ((p.repetition == 0 && p.day_of_week >= 1 && p.day_of_week <= 7) ||
          (p.repetition > 0 && p.day_of_month > 0))
        return fail(kRepetitionWithWeekday);
      return kPass;
  }
  return kPass;
}

int series_year(Text<2>& year, const DatePattern& p, int current_year) {
  if (!year.blank()) return full_year(year, current_year);
  if (p.day_of_week > 0) year = two_digit_year(current_year);
  return current_year;
}

// An end before the start makes done() true at once, so the series is empty.
DateSeries::DateSeries(const DatePattern& p, int year)
    : p_(p),
      day_(day_serial(year, two_digit_value(p.start_month), two_digit_value(p.start_day))),
      end_(day_serial(year, two_digit_value(p.end_month), two_digit_value(p.end_day))) {}

bool DateSeries::next_day(YearMonthDay& out) {
  if (done()) return false;
  // The day is consumed before the tests, so a day outside the series still moves the loop towards
  // its end.
  const std::int32_t d = day_++;
  out = date_from_serial(d);
  if (p_.day_of_month > 0) return out.day == p_.day_of_month;
  if (p_.day_of_week == kEveryDay) return true;
  if (out.day == 1) occurrence_ = 0;
  if (weekday(d) + 1 != p_.day_of_week) return false;
  ++occurrence_;
  if (p_.repetition == kEveryWeek) return true;
  if (p_.repetition == kEveryOtherWeek) {
    // Not reset at a month's start: matches 1, 3 and 5 of the span are taken.
    const bool take = alternate_;
    alternate_ = !alternate_;
    return take;
  }
  // A fifth weekday in a month counts 5, which no repetition of 1 to 4 equals.
  return occurrence_ == p_.repetition;
}

}  // namespace rostella
