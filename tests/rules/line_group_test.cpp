// The line-group builder: columns, fields, number pictures and line ends.
#include "rules/line_group.hpp"

#include <gtest/gtest.h>

namespace rostella {
namespace {

TEST(LineBuilder, ColumnsFieldsAndNumbers) {
  struct Case {
    LineBuilder b;
    const char* bytes;
    int lines;
  } cases[] = {
      {LineBuilder().at(3, "AB").at(8, "C"), "  AB   C", 0},
      {LineBuilder().text("ABCDEF").at(3, "X"), "ABCDEFX", 0},  // already past the column
      {LineBuilder().field("ABCDEF", 3).field("X", 3), "ABCX  ", 0},
      {LineBuilder().at(5, "Page ").number(1, 3), "    Page   1", 0},
      {LineBuilder().number(1234, 3), "234", 0},
      {LineBuilder().zero_filled(7, 2).text("/").zero_filled(5, 2), "07/05", 0},
      {LineBuilder().text("A").eol().at(3, "B").eol().cr(), "A\n\r  B\n\r\r", 2},
      {LineBuilder().lf().cr().field("L", 4).cr(), "\n\rL   \r", 1},  // a label line
      {LineBuilder().text("AB").cr().at(2, "C"), "AB\r C", 0},        // CR restarts the columns
      {LineBuilder().raw("\x1b\x0f").at(2, "x"), "\x1b\x0f x", 0},    // control bytes take no column
      {LineBuilder().text("x").pad_to(4).lf(), "x   \n", 1},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(c.b.build().bytes, c.bytes);
    EXPECT_EQ(c.b.build().lines(), c.lines) << c.bytes;
    EXPECT_EQ(c.b.lines(), c.lines) << c.bytes;  // as counted while writing
  }
  // A cleared builder starts a group afresh: no bytes, no lines, column 1.
  LineBuilder reused = LineBuilder().text("AB").eol();
  reused.clear();
  reused.at(2, "C").lf();
  EXPECT_EQ(reused.bytes(), " C\n");
  EXPECT_EQ(reused.lines(), 1);
  EXPECT_EQ(control_line("\x1b"
                         "E",
                         20)
                .bytes,
            "\x1b"
            "E" +
                std::string(18, ' ') + "\r");
  EXPECT_EQ(control_line("", 11).bytes, std::string(11, ' ') + "\r");
  EXPECT_EQ(page_eject().bytes, "\f\r\r");
  EXPECT_EQ(page_eject().lines(), 0);
}

}  // namespace
}  // namespace rostella
