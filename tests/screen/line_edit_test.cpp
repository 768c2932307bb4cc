// The editing models as tables of keys: one line (typing, the pictures, the cursor and deleting
// keys, a paste) and a block of lines (join, split, Ctrl-Y, a paste across lines).
#include "screen/line_edit.hpp"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace rostella {
namespace {

// Runs the two editing models directly on strings, with no screen or form around them. Each table
// row gives a starting text, cursor and insert mode, feeds in its keys, and compares the text, the
// cursor and the returned verdict afterwards. The models edit the caller's own variables, so the
// loops work on copies of the row and read the results from those copies. Two further tests do the
// same for pastes, calling paste() twice on one model so that the second call starts where the
// first left the cursor.
constexpr KeyCode kCtrlY = key::ctrl('Y');

TEST(LineEdit, KeysOnOneLine) {
  // The default picture takes characters as typed. Each of the others turns on one rule: fixed
  // slashes, digits and '-' only, or upper-casing.
  const LinePicture text{}, date{.date = true}, number{.number = true}, upper{.upper = true};
  struct Case {
    const char* what;
    LinePicture picture;
    std::string line;
    // Counted from 0. It may equal the line's length once the last place has been typed: 'f' at 5
    // in a line of six leaves 6.
    int pos;
    bool insert;
    std::vector<KeyCode> keys;
    std::string expected;
    int expected_pos;
    bool accepted;  // the last key
  } cases[] = {
      {"insert pushes the rest right", text, "ace   ", 1, true, {'b'}, "abce  ", 2, true},
      {"insert into a full line is refused", text, "abcdef", 2, true, {'x'}, "abcdef", 2, false},
      {"overwrite replaces", text, "abc   ", 1, false, {'x', 'y'}, "axy   ", 3, true},
      {"the last place typed leaves the cursor past the end",
       text,
       "abcde ",
       5,
       false,
       {'f'},
       "abcdef",
       6,
       true},
      {"upper-cased as typed", upper, "      ", 0, true, {'a', 'B'}, "AB    ", 2, true},
      {"a number takes digits and '-' only", number, "      ", 0, true, {'-', '1', 'x'}, "-1    ", 2, false},
      {"a date skips its slashes", date, "  /  /  ", 0, false, {'1', '2', '3'}, "12/3 /  ", 4, true},
      {"a date refuses a letter", date, "  /  /  ", 0, false, {'a'}, "  /  /  ", 0, false},
      {"Backspace takes the character before", text, "abc   ", 2, true, {key::Backspace}, "ac    ", 1, true},
      {"Backspace in a date blanks, past the slash",
       date,
       "12/34/56",
       3,
       false,
       {key::Backspace},
       "1 /34/56",
       1,
       true},
      {"Del takes the character under the cursor", text, "abc   ", 0, true, {key::Del}, "bc    ", 0, true},
      {"End goes after the text", text, "ab    ", 0, true, {key::End}, "ab    ", 2, true},
      {"Ctrl-Right to the next word, Ctrl-Left back",
       text,
       "ab cd ",
       0,
       true,
       {key::CtrlRight},
       "ab cd ",
       3,
       true},
      {"Ctrl-Left to the start of the word", text, "ab cd ", 4, true, {key::CtrlLeft}, "ab cd ", 3, true},
      {"Right stops on the last place", text, "ab    ", 5, true, {key::Right}, "ab    ", 5, true},
      {"a key of no line", text, "ab    ", 1, true, {key::Enter}, "ab    ", 1, false},
  };
  for (const Case& c : cases) {
    std::string s = c.line;
    int pos = c.pos;
    bool insert = c.insert;
    // The width is the string's own size, so a row's line must be padded with blanks to the full
    // field. Changes to s, pos and insert show up in these locals.
    LineEdit ed{s, static_cast<int>(s.size()), pos, insert, c.picture};
    bool accepted = false;
    // Characters go to type(), cursor and deleting keys to key(). The verdict is overwritten on
    // each turn, so only the last key's counts: '-', '1', 'x' in a number ends false although "-1"
    // went in.
    for (KeyCode k : c.keys) accepted = key::printable(k) ? ed.type(static_cast<char>(k)) : ed.key(k);
    EXPECT_EQ(s, c.expected) << c.what;
    EXPECT_EQ(pos, c.expected_pos) << c.what;
    EXPECT_EQ(accepted, c.accepted) << c.what;
  }
}

// The first paste leaves the cursor at 3 of 6, so the second has room for "cde" and loses "fg".
// What fitted stays in the line even though the result is false. The cursor ends on 5, whereas
// typing into the last place leaves it on 6.
TEST(LineEdit, APasteIsTypedAndSaysWhenItLostAny) {
  std::string s = "      ";
  int pos = 0;
  bool insert = true;
  LineEdit ed{s, 6, pos, insert, {}};
  EXPECT_TRUE(ed.paste("a\nb"));  // a line break is a blank on one line
  EXPECT_EQ(s, "a b   ");
  EXPECT_FALSE(ed.paste("cdefg"));  // no room for the last ones
  EXPECT_EQ(s, "a bcde");
  EXPECT_EQ(pos, 5);  // on the last place, not past it
}

// A join needs both texts to fit in one line of 5: "ab" and "cd" make 4 and join with the cursor
// at the seam, 2, while "abcd" and "efg" would make 7 and nothing changes. A split needs insert
// mode and a blank last line to push the rest into; without them Enter just moves to the start of
// the next line.
TEST(TextBlockEdit, JoinSplitDeleteAndMove) {
  using Lines = std::vector<std::string>;
  struct Case {
    const char* what;
    Lines lines;
    // Both count from 0, unlike the form's field numbers.
    int line, pos;
    bool insert;
    KeyCode key;
    Lines expected;
    int expected_line, expected_pos;
    // Edited means the block handled the key, even if nothing changed, as with Up on the first
    // line. Refused and NotMine leave text and cursor as they were; NotMine hands the key on to
    // the form.
    BlockStep step;
  } cases[] = {
      {"Backspace at a line's start joins it to the line above",
       {"ab   ", "cd   ", "ef   "},
       1,
       0,
       true,
       key::Backspace,
       {"abcd ", "ef   ", "     "},
       0,
       2,
       BlockStep::Edited},
      {"a join that does not fit is refused",
       {"abcd ", "efg  ", "     "},
       1,
       0,
       true,
       key::Backspace,
       {"abcd ", "efg  ", "     "},
       1,
       0,
       BlockStep::Refused},
      {"Backspace on the first line's start is the line's",
       {"ab   ", "     ", "     "},
       0,
       0,
       true,
       key::Backspace,
       {"ab   ", "     ", "     "},
       0,
       0,
       BlockStep::Edited},
      {"Del after a line's text joins the next line to it",
       {"ab   ", "cd   ", "     "},
       0,
       2,
       true,
       key::Del,
       {"abcd ", "     ", "     "},
       0,
       2,
       BlockStep::Edited},
      {"Del inside the text is the line's",
       {"ab   ", "cd   ", "     "},
       0,
       0,
       true,
       key::Del,
       {"b    ", "cd   ", "     "},
       0,
       0,
       BlockStep::Edited},
      {"Enter in insert mode splits the line at the cursor",
       {"abcd ", "ef   ", "     "},
       0,
       2,
       true,
       key::Enter,
       {"ab   ", "cd   ", "ef   "},
       1,
       0,
       BlockStep::Edited},
      {"no split when the last line is taken",
       {"abcd ", "ef   ", "g    "},
       0,
       2,
       true,
       key::Enter,
       {"abcd ", "ef   ", "g    "},
       1,
       0,
       BlockStep::Edited},
      {"no split in overwrite mode",
       {"abcd ", "     ", "     "},
       0,
       2,
       false,
       key::Enter,
       {"abcd ", "     ", "     "},
       1,
       0,
       BlockStep::Edited},
      {"Enter on the last line is the form's",
       {"a    ", "b    ", "c    "},
       2,
       1,
       true,
       key::Enter,
       {"a    ", "b    ", "c    "},
       2,
       1,
       BlockStep::NotMine},
      {"Ctrl-Y deletes the line",
       {"a    ", "b    ", "c    "},
       0,
       3,
       true,
       kCtrlY,
       {"b    ", "c    ", "     "},
       0,
       0,
       BlockStep::Edited},
      {"PgDn to the last line",
       {"a    ", "b    ", "c    "},
       0,
       0,
       true,
       key::PgDn,
       {"a    ", "b    ", "c    "},
       2,
       0,
       BlockStep::Edited},
      {"Up on the first line stays",
       {"a    ", "b    ", "c    "},
       0,
       1,
       true,
       key::Up,
       {"a    ", "b    ", "c    "},
       0,
       1,
       BlockStep::Edited},
      {"a character on a full line is refused",
       {"abcde", "     ", "     "},
       0,
       1,
       true,
       'x',
       {"abcde", "     ", "     "},
       0,
       1,
       BlockStep::Refused},
      {"Esc is the form's",
       {"a    ", "     ", "     "},
       0,
       0,
       true,
       key::Esc,
       {"a    ", "     ", "     "},
       0,
       0,
       BlockStep::NotMine},
  };
  for (const Case& c : cases) {
    Lines lines = c.lines;
    int line = c.line, pos = c.pos;
    bool insert = c.insert;
    // The 5 must match the padded length of the strings in the table.
    TextBlockEdit block{lines, 5, line, pos, insert, {}};
    // Must run before the comparisons below, since this call makes the edit. Unlike the loop for
    // one line, it passes characters such as 'x' through key() as well.
    EXPECT_EQ(block.key(c.key), c.step) << c.what;
    EXPECT_EQ(lines, c.expected) << c.what;
    EXPECT_EQ(line, c.expected_line) << c.what;
    EXPECT_EQ(pos, c.expected_pos) << c.what;
  }
}

TEST(TextBlockEdit, APasteGoesDownTheLinesFromTheCursor) {
  std::vector<std::string> lines{"x    ", "     ", "     "};
  int line = 0, pos = 1;
  bool insert = true;
  TextBlockEdit block{lines, 5, line, pos, insert, {}};
  EXPECT_TRUE(block.paste("ab\ncd"));
  EXPECT_EQ(lines, (std::vector<std::string>{"xab  ", "cd   ", "     "}));
  EXPECT_EQ(line, 1);
  EXPECT_EQ(pos, 2);
  // More lines than the block has left: the rest is lost, and the paste says so.
  EXPECT_FALSE(block.paste("\ne\nf"));
  EXPECT_EQ(lines, (std::vector<std::string>{"xab  ", "cd   ", "e    "}));
  EXPECT_EQ(line, 2);
}

}  // namespace
}  // namespace rostella
