// Line groups: the byte templates every printed output is made of. A LineBuilder fills one in
// (text at columns, fixed-width fields, number pictures, the line-end bytes); the result is the
// group's bytes and its line count, the number of line feeds in it. Columns count from 1 and
// restart after every LF, CR or FF. Pure; the output job writes the groups.
#pragma once

#include <string>
#include <string_view>

namespace rostella {

inline constexpr char kLF = '\n';
inline constexpr char kCR = '\r';
inline constexpr char kFF = '\f';

struct LineGroup {
  std::string bytes;
  int lines() const;  // the line feeds in bytes
};

class LineBuilder {
 public:
  // Text at the current column.
  LineBuilder& text(std::string_view s);
  // Blanks up to column col (nothing when the line is already there), then s.
  LineBuilder& at(int col, std::string_view s);
  // s cut or blank-filled to width.
  LineBuilder& field(std::string_view s, int width);
  LineBuilder& at(int col, std::string_view s, int width) { return pad_to(col - 1).field(s, width); }
  LineBuilder& blanks(int n);
  // Blank-fills the current line to width columns (nothing when it is that long already).
  LineBuilder& pad_to(int width);
  // Numbers: right-aligned in width positions, blank-filled or zero-filled.
  LineBuilder& number(long value, int width);
  LineBuilder& zero_filled(long value, int width);
  // Line-end bytes.
  LineBuilder& lf();
  LineBuilder& cr();
  LineBuilder& ff();
  LineBuilder& eol() { return lf().cr(); }  // a line break: LF then CR
  // Bytes as they are (control codes); they do not move the column.
  LineBuilder& raw(std::string_view bytes);

  int column() const { return column_ + 1; }  // where the next character goes
  const std::string& bytes() const { return bytes_; }
  int lines() const { return lines_; }  // the line feeds so far
  LineGroup build() const { return LineGroup{bytes_}; }
  // Empties the builder for the next group; its storage is kept.
  void clear() {
    bytes_.clear();
    column_ = 0;
    lines_ = 0;
  }

 private:
  std::string bytes_;
  int column_ = 0;  // characters since the last LF, CR or FF
  int lines_ = 0;
};

// A printer control line: the code in a field of width characters, blank-filled, and one CR.
LineGroup control_line(std::string_view code, int width);

// The page eject FF CR CR.
LineGroup page_eject();

}  // namespace rostella
