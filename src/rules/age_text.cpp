/*
 * Puts the distance between a date and today into words. age_text() settles the century and the
 * direction, then hands span_text() the two day serials with the earlier one first, since reversed
 * ones come back as asterisks.
 */
#include "rules/age_text.hpp"

namespace rostella {
namespace {

// Dates up to this many days ahead count down; from here on a date is taken as a past one.
constexpr std::int32_t kCountDownDays = 1825;

}  // namespace

std::string span_text(std::int32_t a, std::int32_t b) {
  if (a > b) return std::string(kAgeTextWidth, '*');
  if (b - a < 62) return std::to_string(b - a) + " DAYS";
  const YearMonthDay from = date_from_serial(a);
  const YearMonthDay to = date_from_serial(b);
  // January 31 to April 30 is 3 - 1 = 2 months, as day 30 falls short of 31.
  const int months = 12 * (to.year - from.year) + (to.month - from.month) - (to.day < from.day ? 1 : 0);
  // 35 months are past this limit and give "2 YRS".
  if (months <= 24) return std::to_string(months) + " MOS";
  const bool before_anniversary = to.month < from.month || (to.month == from.month && to.day < from.day);
  return std::to_string(to.year - from.year - (before_anniversary ? 1 : 0)) + " YRS";
}

std::string age_text(const Text<2>& month, const Text<2>& day, const Text<2>& year, std::int32_t today) {
  if (year.blank()) return {};
  const int mm = two_digit_value(month);
  const int dd = two_digit_value(day);
  const int yy = two_digit_value(year);
  if (mm < 0 || dd < 0 || yy < 0) return {};

  const int current_year = date_from_serial(today).year;
  const int full = full_year(yy, current_year);
  std::int32_t d = day_serial(full, mm, dd);
  const std::int32_t n = d - today;
  std::string text;
  if (n > 0 && n < kCountDownDays) {
    text = "To go: " + span_text(today, d);
  } else {
    // A date still ahead here is 1825 days or more away. Its serial is made anew from the year, as
    // a century is no fixed number of days.
    if (d > today) d = day_serial(full - 100, mm, dd);
    text = "Age: " + span_text(d, today);
  }
  if (text.size() > kAgeTextWidth) text.resize(kAgeTextWidth);
  return text;
}

}  // namespace rostella
