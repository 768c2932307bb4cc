/*
 * Pads a two-character number field with leading zeros in place.
 */
#include <string>

#include "dates/dates.hpp"

namespace rostella {

void zero_fill(Text<2>& t) {
  const std::string s = t.clipped();
  std::string digits;
  for (char c : s)
    if (c != ' ') digits += c;
  // A non-digit leaves the field untouched.
  for (char c : digits)
    if (c < '0' || c > '9') return;
  // "5 " becomes "05", blank "00".
  t = std::string(2 - digits.size(), '0') + digits;
}

}  // namespace rostella
