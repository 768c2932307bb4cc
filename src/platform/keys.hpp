// Key codes as the procedures test them: one 16-bit code per key press.
// Printable characters are their code page 437 byte (32..254); everything else has a code here.
#pragma once

#include <cstdint>

namespace rostella {

using KeyCode = std::uint16_t;

namespace key {

inline constexpr KeyCode Esc = 256;
inline constexpr KeyCode Enter = 257;  // main or keypad Enter
inline constexpr KeyCode Backspace = 258;
inline constexpr KeyCode Tab = 259;
inline constexpr KeyCode KeypadStar = 260;
inline constexpr KeyCode Home = 261;
inline constexpr KeyCode Up = 262;
inline constexpr KeyCode PgUp = 263;
inline constexpr KeyCode KeypadMinus = 264;
inline constexpr KeyCode Left = 265;
inline constexpr KeyCode Right = 266;
inline constexpr KeyCode KeypadPlus = 267;
inline constexpr KeyCode End = 268;
inline constexpr KeyCode Down = 269;
inline constexpr KeyCode PgDn = 270;
inline constexpr KeyCode Ins = 271;
inline constexpr KeyCode Del = 272;
inline constexpr KeyCode ShiftEsc = 273;
inline constexpr KeyCode ShiftEnter = 274;  // main or keypad Enter
inline constexpr KeyCode ShiftBackspace = 275;
inline constexpr KeyCode ShiftTab = 276;
inline constexpr KeyCode ShiftKeypadMinus = 277;
inline constexpr KeyCode ShiftKeypadPlus = 278;
inline constexpr KeyCode CtrlEsc = 279;
inline constexpr KeyCode CtrlEnter = 280;
inline constexpr KeyCode CtrlBackspace = 281;
inline constexpr KeyCode CtrlPrtSc = 282;
inline constexpr KeyCode CtrlHome = 283;
inline constexpr KeyCode CtrlPgUp = 284;
inline constexpr KeyCode CtrlLeft = 285;
inline constexpr KeyCode CtrlRight = 286;
inline constexpr KeyCode CtrlEnd = 287;
inline constexpr KeyCode CtrlPgDn = 288;
inline constexpr KeyCode ShiftSpace = 289;
inline constexpr KeyCode CtrlSpace = 290;

inline constexpr KeyCode F1 = 2049;
inline constexpr KeyCode F2 = 2050;
inline constexpr KeyCode F3 = 2051;
inline constexpr KeyCode F4 = 2052;
inline constexpr KeyCode F5 = 2053;
inline constexpr KeyCode F6 = 2054;
inline constexpr KeyCode F7 = 2055;
inline constexpr KeyCode F8 = 2056;
inline constexpr KeyCode F9 = 2057;
inline constexpr KeyCode F10 = 2058;
inline constexpr KeyCode F11 = 2059;
inline constexpr KeyCode F12 = 2060;

constexpr KeyCode f(int n) {
  return static_cast<KeyCode>(2048 + n);
}  // F1..F12
constexpr KeyCode shift_f(int n) {
  return static_cast<KeyCode>(3584 + n);
}  // Shift-F1..F12
constexpr KeyCode ctrl_f(int n) {
  return static_cast<KeyCode>(2560 + n);
}  // Ctrl-F1..F12
constexpr KeyCode alt_f(int n) {
  return static_cast<KeyCode>(3072 + n);
}  // Alt-F1..F12

// Ctrl with a letter: 512 + the upper-case letter (Ctrl-A = 577).
constexpr KeyCode ctrl(char letter) {
  return static_cast<KeyCode>(512 + (letter >= 'a' && letter <= 'z' ? letter - 32 : letter));
}
// Alt with a letter or digit: 1024 + the upper-case letter or the digit (Alt-A = 1089, Alt-1 = 1073).
constexpr KeyCode alt(char c) {
  return static_cast<KeyCode>(1024 + (c >= 'a' && c <= 'z' ? c - 32 : c));
}
inline constexpr KeyCode AltMinus = 1069;
inline constexpr KeyCode AltEquals = 1085;

// Not a key of the table: a typed character that code page 437 cannot hold. Screens beep on it.
inline constexpr KeyCode Unmappable = 0xFFFF;
// Not a key either, and never read from the keyboard: accept() reports with it that text was
// pasted on a list (Accepted::pasted holds it), whose locator takes it.
inline constexpr KeyCode Paste = 0xFFFE;

// A code greater than 31 and less than 255 is a printable character.
constexpr bool printable(KeyCode k) {
  return k > 31 && k < 255;
}

// Whether a keyboard can send k: one of the codes above but Paste (or a character: 1..31 are
// control keys without a code).
constexpr bool is_known(KeyCode k) {
  if (k >= 1 && k <= 255) return true;
  if (k >= Esc && k <= CtrlSpace) return true;
  if (k >= ctrl('A') && k <= ctrl('Z')) return true;
  if (k == AltMinus || k == AltEquals) return true;
  if ((k >= alt('0') && k <= alt('9')) || (k >= alt('A') && k <= alt('Z'))) return true;
  for (int n = 1; n <= 12; ++n)
    if (k == f(n) || k == shift_f(n) || k == ctrl_f(n) || k == alt_f(n)) return true;
  return k == Unmappable;
}

}  // namespace key
}  // namespace rostella
