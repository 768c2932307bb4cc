// The printed calendar's page pieces: the frame characters of each printer type and the week
// row, a buffer of print lines of 8 slots of 18 characters (7 day cells, each a border character
// and 17 characters, then the closing border) of which the first 127 characters are printed.
#pragma once

#include <string>
#include <string_view>
#include <vector>

namespace rostella::calendar_page {

inline constexpr int kSlotWidth = 18;
inline constexpr int kLineWidth = 7 * kSlotWidth + 1;  // 127

// Corners and junctions of the three kinds of border line, the rule and the cell side.
struct FrameChars {
  char top_left, top_join, top_right;
  char mid_left, mid_join, mid_right;
  char bottom_left, bottom_join, bottom_right;
  char horizontal, vertical;
};

// PC line drawing (code page 437) on printer types 1 and 2; "*", "-" and "|" on the others.
const FrameChars& frame_for(int printer_type);

// Lines of one week row, its border line included: 9 on printer type 1, 11 on the others.
int week_lines(int printer_type);

enum class Border { Top, Between, Bottom };

class WeekRow {
 public:
  // A row of `lines` lines, line 1 the border, lines 2 on with the cell side in column 1 of
  // every slot and blanks.
  WeekRow(int lines, const FrameChars& frame, Border border);

  int lines() const { return static_cast<int>(lines_.size()); }
  // Writes text into day cell `cell` (1 = Sunday .. 7) at `line` (1-based) from column `col` of
  // its slot (1-based, column 1 being the border); cut at the end of the slot.
  void put(int line, int cell, int col, std::string_view text);
  // The printed part of a line: 127 characters.
  std::string printed(int line) const;

 private:
  std::vector<std::string> lines_;  // 8 slots of 18 characters each
};

// A bottom border line alone (127 characters).
std::string bottom_line(const FrameChars& frame);

// "January 1995" centred in 14 characters: the full English month name, a blank and the year.
std::string month_heading(int month, int year);

}  // namespace rostella::calendar_page
