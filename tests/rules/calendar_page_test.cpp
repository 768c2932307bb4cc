/*
 * Checks how a calendar page is drawn for each of four printer types: the frame characters, the
 * number of lines in a week and the placing of text in a day's slot. The test builds its expected
 * borders itself and compares them with lines printed by week rows, which take their frame and
 * line count from the printer type. A further test checks the centred month heading.
 */
#include "rules/calendar_page.hpp"

#include <gtest/gtest.h>

#include <string>

namespace rostella::calendar_page {
namespace {

// A border line of 127 characters: the left corner, then six junctions and the right corner,
// each followed by 17 of the rule but the last.
std::string border(char left, char join, char right, char rule) {
  std::string s(1, left);
  // Six rounds of 18 characters after the corner make 109; the last 17 and the right corner bring
  // the line to 127.
  for (int slot = 2; slot <= 7; ++slot) s += std::string(17, rule) + join;
  return s + std::string(17, rule) + right;
}

TEST(CalendarPage, EachPrinterTypeHasItsLinesAWeekAndItsFrame) {
  struct Case {
    int printer_type;
    int lines;
    std::string top, between, bottom, side;
  };
  const std::string pc_side = "\xB3" + std::string(17, ' ');
  const std::string plain_side = "|" + std::string(17, ' ');
  const Case cases[] = {
      {1, 9, border('\xDA', '\xC2', '\xBF', '\xC4'), border('\xC3', '\xC5', '\xB4', '\xC4'),
       border('\xC0', '\xC1', '\xD9', '\xC4'), pc_side},
      {2, 11, border('\xDA', '\xC2', '\xBF', '\xC4'), border('\xC3', '\xC5', '\xB4', '\xC4'),
       border('\xC0', '\xC1', '\xD9', '\xC4'), pc_side},
      {3, 11, border('*', '*', '*', '-'), border('*', '*', '*', '-'), border('*', '*', '*', '-'), plain_side},
      {4, 11, border('*', '*', '*', '-'), border('*', '*', '*', '-'), border('*', '*', '*', '-'), plain_side},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.printer_type);
    const FrameChars& frame = frame_for(c.printer_type);
    EXPECT_EQ(week_lines(c.printer_type), c.lines);
    const WeekRow top(2, frame, Border::Top);
    const WeekRow week(week_lines(c.printer_type), frame, Border::Between);
    EXPECT_EQ(top.printed(1), c.top);
    EXPECT_EQ(week.printed(1), c.between);
    EXPECT_EQ(bottom_line(frame), c.bottom);
    std::string side;
    for (int slot = 1; slot <= 7; ++slot) side += c.side;
    // The seventh slot still needs its right edge: 7 times 18 plus 1 is 127.
    side += c.side[0];
    EXPECT_EQ(week.lines(), c.lines);
    EXPECT_EQ(week.printed(c.lines), side);
  }
}

// Columns count from 1 at the slot's left border, so text in column 15 starts at index 14 and
// column 18 is the last one. The seventh slot starts at index 108, after six slots of 18.
TEST(CalendarPage, TextInACellIsCutAtItsSlotAndNeverTouchesTheNextBorder) {
  WeekRow week(9, frame_for(3), Border::Between);
  week.put(2, 1, 15, "31");
  week.put(4, 7, 3, "A description too long");  // 16 characters fit from column 3
  week.put(5, 7, 19, "past the slot");          // no column 19: nothing is written
  EXPECT_EQ(week.printed(2).substr(0, 19), "|             31  |");
  EXPECT_EQ(week.printed(4).substr(108), "| A description to|");
  EXPECT_EQ(week.printed(5).substr(108), "|" + std::string(17, ' ') + "|");
}

TEST(CalendarPage, TheMonthHeadingIsTheMonthAndYearCentredInFourteen) {
  EXPECT_EQ(month_heading(1, 1995), " January 1995 ");
  EXPECT_EQ(month_heading(5, 2026), "   May 2026   ");
  EXPECT_EQ(month_heading(9, 2026), "September 2026");
}

}  // namespace
}  // namespace rostella::calendar_page
