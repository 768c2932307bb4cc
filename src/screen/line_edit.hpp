// The editing models of the form, apart from it: the line edit of one line of text (an entry
// cell, a line of a text block) and the text-block edit over its lines (join, split, paste
// across lines, Ctrl-Y). Pure key-to-state code: no window, no drawing; the form shows what
// they leave and beeps where they refuse.
#pragma once

#include <string>
#include <string_view>
#include <vector>

#include "platform/keys.hpp"

namespace rostella {

// The picture of a line: what it takes and how the cursor moves.
struct LinePicture {
  bool date = false;    // MM/DD/YY: digits only, always overwrite, the cursor skips the slashes
  bool number = false;  // digits, '-' and blanks only
  bool upper = false;   // typed letters upper-cased
};

// One line of text being edited, `width` characters (s holds exactly that many), with its
// cursor pos (0-based) and the insert mode; the keys every such line shares: typing, the cursor
// keys, Ins, and Backspace and Del inside the line.
struct LineEdit {
  std::string& s;
  int width;
  int& pos;
  bool& insert;
  LinePicture picture;

  // Puts a typed character at the cursor; false when refused (the picture, a full line). The
  // cursor may stand past the last character afterwards (pos == width): the line is full.
  bool type(char ch);
  // The cursor and deleting keys; false when k is none of them.
  bool key(KeyCode k);
  // Types the characters of a paste; false when any was lost (no room, not for this picture).
  // A line break of the paste is a blank here: a field of one line.
  bool paste(std::string_view text);
  // Where the text ends: the column after its last non-blank.
  int text_end() const;

 private:
  bool slash(int p) const { return picture.date && (p == 2 || p == 5); }
};

// What a key did to a text block.
enum class BlockStep {
  Edited,   // taken: the lines, the line or the cursor may have changed
  Refused,  // taken and refused (the form beeps): nothing changed
  NotMine,  // not a key of the block's editing (Enter on the last line, Esc, ...)
};

// A block of lines edited as a whole: every line `width` characters; `line` is the line the
// cursor is on (0-based).
struct TextBlockEdit {
  std::vector<std::string>& lines;
  int width;
  int& line;
  int& pos;
  bool& insert;
  LinePicture picture;

  // The keys of the block: those of the line edit on the current line; Backspace at the start
  // of a line joins it to the end of the line above, Del at the end of a line's text joins the
  // next line to it (each only when the joined text fits); Up, Down, PgUp (first line), PgDn
  // (last line); Ctrl-Y deletes the line; Enter on any line but the last splits the line at the
  // cursor in insert mode when the last line is free, and goes to the start of the next line.
  BlockStep key(KeyCode k);
  // Each pasted line goes on a line of its own, from the cursor down; false when anything was
  // lost (no room on a line, no line left).
  bool paste(std::string_view text);

 private:
  LineEdit current() { return {lines[static_cast<std::size_t>(line)], width, pos, insert, picture}; }
  // Appends line upper + 1 to line upper when it fits and moves the lines below up one.
  // Returns the column where the joined text starts, or -1 when it does not fit.
  int join(int upper);
};

}  // namespace rostella
