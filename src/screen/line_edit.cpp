/*
 * Edits fixed-width lines in place: text, cursor and insert mode belong to the caller and are
 * reached through references. Each edit keeps a line exactly width long, since an inserted
 * character pushes out a trailing blank and a deleted one is made up by a blank at the end. The
 * block edit makes a LineEdit on its current line for each key or pasted line, and itself handles
 * what crosses lines.
 */
#include "screen/line_edit.hpp"

#include <algorithm>

#include "data/text.hpp"

namespace rostella {

namespace {

bool word_char(char c) {
  return c != ' ';
}

}  // namespace

bool LineEdit::type(char ch) {
  if (picture.upper) ch = upper_of(ch);
  if (picture.date && (ch < '0' || ch > '9') && ch != ' ') return false;
  if (picture.number && !((ch >= '0' && ch <= '9') || ch == '-' || ch == ' ')) return false;
  if (pos >= width) return false;
  while (slash(pos)) ++pos;
  if (insert) {
    // Only a blank may fall off the end. With width 5, 'x' at 1 turns "ab   " into "axb  ", while
    // "abcde" refuses it.
    if (s.back() != ' ') return false;
    s.insert(s.begin() + pos, ch);
    s.pop_back();
  } else {
    s[static_cast<std::size_t>(pos)] = ch;
  }
  // In a date, a digit typed at 1 moves on to 2, a slash, and so ends at 3.
  ++pos;
  while (pos < width && slash(pos)) ++pos;
  return true;
}

bool LineEdit::key(KeyCode k) {
  if (k == key::Left) {
    if (pos > 0) --pos;
    while (pos > 0 && slash(pos)) --pos;
  } else if (k == key::Right) {
    if (pos < width - 1) ++pos;
    while (pos < width - 1 && slash(pos)) ++pos;
  } else if (k == key::Home) {
    pos = 0;
  } else if (k == key::End) {
    pos = std::min(text_end(), width - 1);
  } else if (k == key::CtrlLeft) {
    // Blanks first, then the word before them: in "ab cd" the cursor goes from 3 to 0.
    int p = pos;
    while (p > 0 && !word_char(s[static_cast<std::size_t>(p - 1)])) --p;
    while (p > 0 && word_char(s[static_cast<std::size_t>(p - 1)])) --p;
    pos = p;
  } else if (k == key::CtrlRight) {
    int p = pos;
    while (p < width && word_char(s[static_cast<std::size_t>(p)])) ++p;
    while (p < width && !word_char(s[static_cast<std::size_t>(p)])) ++p;
    // The max keeps the cursor from jumping back when it already stands in the blanks after the
    // text.
    if (p >= width) p = std::max(text_end(), pos);  // no word after: the end of the text
    pos = std::min(p, width - 1);
  } else if (k == key::Ins) {
    if (!picture.date) insert = !insert;
  } else if (k == key::Backspace) {
    if (pos > 0) {
      --pos;
      while (pos > 0 && slash(pos)) --pos;
      if (picture.date) {
        // Blanked, not closed up: shifting would pull the slashes out of columns 2 and 5.
        s[static_cast<std::size_t>(pos)] = ' ';
      } else {
        s.erase(s.begin() + pos);
        s.push_back(' ');
      }
    }
  } else if (k == key::Del) {
    if (picture.date) {
      if (!slash(pos)) s[static_cast<std::size_t>(pos)] = ' ';
    } else {
      s.erase(s.begin() + pos);
      s.push_back(' ');
    }
  } else {
    return false;
  }
  return true;
}

bool LineEdit::paste(std::string_view text) {
  bool all = true;
  for (char ch : text) {
    if (ch == '\n') ch = ' ';
    if (!key::printable(static_cast<unsigned char>(ch)) || !type(ch)) all = false;
  }
  // type() may leave pos at width, one past the last column.
  if (pos >= width) pos = width - 1;
  return all;
}

int LineEdit::text_end() const {
  int e = width;
  while (e > 0 && s[static_cast<std::size_t>(e - 1)] == ' ') --e;
  return e;
}

// The lower text goes straight after the upper line's last non-blank, with no blank added: with
// width 10, "abc" and "defg" give "abcdefg" and 3. The fit is checked before anything is written,
// so -1 means both lines are as they were.
int TextBlockEdit::join(int upper) {
  std::string& up = lines[static_cast<std::size_t>(upper)];
  int e = width;
  while (e > 0 && up[static_cast<std::size_t>(e - 1)] == ' ') --e;
  std::string rest = lines[static_cast<std::size_t>(upper + 1)];
  while (!rest.empty() && rest.back() == ' ') rest.pop_back();
  if (e + static_cast<int>(rest.size()) > width) return -1;
  up.replace(static_cast<std::size_t>(e), rest.size(), rest);
  for (std::size_t i = static_cast<std::size_t>(upper) + 1; i + 1 < lines.size(); ++i)
    lines[i] = lines[i + 1];
  lines.back() = std::string(static_cast<std::size_t>(width), ' ');
  return e;
}

BlockStep TextBlockEdit::key(KeyCode k) {
  const int count = static_cast<int>(lines.size());
  const bool last_line = line + 1 >= count;
  std::string& s = lines[static_cast<std::size_t>(line)];
  // The edit shares pos, insert and the line's text with the block, so its changes need no copying
  // back. The two joins are tested before ed.key, which would otherwise take Backspace and Del as
  // keys inside the line.
  LineEdit ed = current();
  BlockStep step = BlockStep::Edited;
  if (key::printable(k)) {
    if (!ed.type(static_cast<char>(k))) step = BlockStep::Refused;
  } else if (k == key::Backspace && pos == 0 && line > 0) {
    // Join this line to the end of the previous one when it fits.
    const int joined_at = join(line - 1);
    if (joined_at >= 0) {
      --line;
      // A full upper line joined by a blank one returns width, which is no column to stand on.
      pos = std::min(joined_at, width - 1);
    } else {
      step = BlockStep::Refused;
    }
  } else if (k == key::Del && !picture.date && !last_line &&
             s.find_first_not_of(' ', static_cast<std::size_t>(pos)) == std::string::npos) {
    // Del at the end of a line's text joins the next line to it when it fits.
    if (join(line) < 0) step = BlockStep::Refused;
  } else if (ed.key(k)) {
  } else if (k == key::Up) {
    if (line > 0) --line;
  } else if (k == key::Down) {
    if (!last_line) ++line;
  } else if (k == key::PgUp) {
    line = 0;
  } else if (k == key::PgDn) {
    line = count - 1;
  } else if (k == key::ctrl('Y')) {
    // On the last line the loop does not run and the line is just blanked.
    for (int i = line; i + 1 < count; ++i)
      lines[static_cast<std::size_t>(i)] = lines[static_cast<std::size_t>(i + 1)];
    lines.back() = std::string(static_cast<std::size_t>(width), ' ');
    pos = 0;
  } else if (k == key::Enter && !last_line) {
    // Insert mode splits the line when the last line is free; otherwise go to the next line.
    if (insert && is_blank(lines.back())) {
      // From the bottom up, so each line is copied before it is overwritten; only the blank last
      // line is lost.
      for (int i = count - 1; i > line + 1; --i)
        lines[static_cast<std::size_t>(i)] = lines[static_cast<std::size_t>(i - 1)];
      // Split at 3, "ab cd   " keeps "ab" and hands "cd" to the next line, both padded to width.
      std::string tail = s.substr(static_cast<std::size_t>(pos));
      s.replace(static_cast<std::size_t>(pos), std::string::npos, std::string(tail.size(), ' '));
      tail.resize(static_cast<std::size_t>(width), ' ');
      lines[static_cast<std::size_t>(line + 1)] = tail;
    }
    ++line;
    pos = 0;
  } else {
    return BlockStep::NotMine;
  }
  // Typing in the last column leaves pos at width, and the next key indexes the line with it.
  pos = std::clamp(pos, 0, width - 1);
  return step;
}

bool TextBlockEdit::paste(std::string_view text) {
  bool all = true;
  const int count = static_cast<int>(lines.size());
  for (;;) {
    const std::size_t nl = text.find('\n');
    if (!current().paste(text.substr(0, nl))) all = false;
    if (nl == std::string_view::npos) break;
    text.remove_prefix(nl + 1);
    // Text already placed on the lines above stays there.
    if (line + 1 >= count) return false;
    ++line;
    pos = 0;
  }
  return all;
}

}  // namespace rostella
