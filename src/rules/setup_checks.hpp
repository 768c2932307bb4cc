// The checks of the settings screens, one function per kind of field, shared by Setup 1 and
// Setup 2 (and by the test that every default passes them).
#pragma once

#include <cstdint>

#include "data/text.hpp"

namespace rostella::setup_checks {

inline bool in_range(int v, int lo, int hi) {
  return v >= lo && v <= hi;
}
inline bool yes_no(const Text<1>& t) {
  return t == "Y" || t == "N";
}
inline bool yes_no_or_blank(const Text<1>& t) {
  return t.blank() || yes_no(t);
}
inline bool dial_type(const Text<1>& t) {
  return t.blank() || t == "T" || t == "P";
}
inline bool modem_speed(std::int16_t v) {
  return v == 0 || v == 300 || v == 1200 || v == 2400 || v == 9600;
}
// Not blank and not the console: "CON" read as the device layer reads names ("con", "CON:").
bool device(const Text<20>& t);
// Blank, or a number from 200 to 999 (blanks around the digits allowed, "099" refused).
bool area_code(const Text<3>& t);

}  // namespace rostella::setup_checks
