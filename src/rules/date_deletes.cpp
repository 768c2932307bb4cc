/*
 * Splits a month range that wraps past December into two ascending passes, the second dated
 * through next_year.
 */
#include "rules/date_deletes.hpp"

#include "data/day_serial.hpp"

namespace rostella {

Text<2> next_year(const Text<2>& year, int current_year) {
  if (two_digit_value(year) < 0) return year;
  return two_digit_year(full_year(year, current_year) + 1);
}

std::vector<DeletePass> delete_passes(std::uint8_t from_month, std::uint8_t to_month, const Text<2>& year,
                                      int current_year) {
  // Equal months take this branch: 3 to 3 is one pass over March alone.
  if (to_month >= from_month) return {{two_digits(from_month), two_digits(to_month), year}};
  return {{two_digits(from_month), two_digits(12), year},
          {two_digits(1), two_digits(to_month), next_year(year, current_year)}};
}

}  // namespace rostella
