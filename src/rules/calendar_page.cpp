/*
 * Builds the pieces of a printed calendar as plain strings: a month heading, week rows and a
 * closing border. A WeekRow starts as a border line and blank framed lines, put() overwrites text
 * in them, and printed() cuts a line to the printed width. The rows and bottom_line() need the
 * same FrameChars, or the borders will not match the cell sides.
 */
#include "rules/calendar_page.hpp"

#include <array>

#include "rules/printer_codes.hpp"

namespace rostella::calendar_page {
namespace {

constexpr FrameChars kLineDrawing{'\xDA', '\xC2', '\xBF', '\xC3', '\xC5', '\xB4',
                                  '\xC0', '\xC1', '\xD9', '\xC4', '\xB3'};
constexpr FrameChars kPlain{'*', '*', '*', '*', '*', '*', '*', '*', '*', '-', '|'};

constexpr std::array<std::string_view, 12> kMonthNames = {"January",   "February", "March",    "April",
                                                          "May",       "June",     "July",     "August",
                                                          "September", "October",  "November", "December"};

std::string border_line(const FrameChars& f, Border b) {
  const char left = b == Border::Top ? f.top_left : b == Border::Between ? f.mid_left : f.bottom_left;
  const char join = b == Border::Top ? f.top_join : b == Border::Between ? f.mid_join : f.bottom_join;
  const char right = b == Border::Top ? f.top_right : b == Border::Between ? f.mid_right : f.bottom_right;
  std::string line(8 * kSlotWidth, f.horizontal);
  for (int slot = 0; slot < 8; ++slot)
    line[static_cast<std::size_t>(slot * kSlotWidth)] = slot == 0 ? left : join;
  // The loop has put a join at index 126, the start of the last slot; it becomes the right end
  // here, and the rest of that slot is cut off before printing.
  line[7 * kSlotWidth] = right;
  return line;
}

}  // namespace

const FrameChars& frame_for(int printer_type) {
  return printer_type == kPrinterStdDotMatrix || printer_type == kPrinterLaserJet ? kLineDrawing : kPlain;
}

int week_lines(int printer_type) {
  return printer_type == kPrinterStdDotMatrix ? 9 : 11;
}

WeekRow::WeekRow(int lines, const FrameChars& frame, Border border) {
  lines_.push_back(border_line(frame, border));
  std::string side(8 * kSlotWidth, ' ');
  for (int slot = 0; slot < 8; ++slot) side[static_cast<std::size_t>(slot * kSlotWidth)] = frame.vertical;
  for (int i = 1; i < lines; ++i) lines_.push_back(side);
}

void WeekRow::put(int line, int cell, int col, std::string_view text) {
  if (line < 1 || line > lines() || cell < 1 || cell > 7 || col < 1 || col > kSlotWidth) return;
  std::string& l = lines_[static_cast<std::size_t>(line - 1)];
  const std::size_t at = static_cast<std::size_t>((cell - 1) * kSlotWidth + col - 1);
  // Cell 2, column 3 starts at index 18 + 2 = 20 with room for 16, so text cannot reach the next
  // cell's border. Column 1 would overwrite the cell's own.
  const std::size_t room = static_cast<std::size_t>(kSlotWidth - col + 1);
  l.replace(at, std::min(room, text.size()), text.substr(0, room));
}

std::string WeekRow::printed(int line) const {
  // Unlike put(), this does not check line, which must be 1 to lines().
  return lines_[static_cast<std::size_t>(line - 1)].substr(0, kLineWidth);
}

std::string bottom_line(const FrameChars& frame) {
  return border_line(frame, Border::Bottom).substr(0, kLineWidth);
}

std::string month_heading(int month, int year) {
  // The month must be 1 or more; 13 wraps to January, with the year printed as passed.
  std::string text(kMonthNames[static_cast<std::size_t>((month - 1) % 12)]);
  std::string y = std::to_string(year);
  // The year is right-aligned in 5 positions, which gives the blank before four digits.
  text += std::string(5 - std::min<std::size_t>(5, y.size()), ' ') + y;
  if (text.size() >= 14) return text.substr(0, 14);
  // "January 1995" has 12 characters, so (14 - 12) / 2 = 1 blank goes on each side; "September
  // 1995" fills all 14 and has already returned.
  const std::size_t left = (14 - text.size()) / 2;
  std::string out(left, ' ');
  out += text;
  out.resize(14, ' ');
  return out;
}

}  // namespace rostella::calendar_page
