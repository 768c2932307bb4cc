/*
 * Holds the two settings checks that need more than a simple comparison: output device and area
 * code.
 */
#include "rules/setup_checks.hpp"

#include "platform/output_device.hpp"

namespace rostella::setup_checks {

bool device(const Text<20>& t) {
  return !t.blank() && device_word(t.view()) != "CON";
}

bool area_code(const Text<3>& t) {
  if (t.blank()) return true;
  const std::string_view s = t.view();
  std::size_t a = 0, b = s.size();
  while (a < b && s[a] == ' ') ++a;
  while (b > a && s[b - 1] == ' ') --b;
  int v = 0;
  // A blank between digits, as in "2 5", is not trimmed and fails here.
  for (std::size_t i = a; i < b; ++i) {
    if (s[i] < '0' || s[i] > '9') return false;
    v = v * 10 + (s[i] - '0');
  }
  return b - a == 3 && in_range(v, 200, 999);
}

}  // namespace rostella::setup_checks
