/*
 * Drawing calls alter the cells or the cursor in memory and set changed_; present() hands both to
 * the terminal and resets it. Input ties into this: read_event() presents before each wait,
 * key_waiting() presents just when changed_ is set, and take_ready_event() does not present. Rows
 * and columns count from 1, and what falls outside the grid is cut off.
 */
#include "screen/screen.hpp"

#include <algorithm>

namespace rostella {

Screen::Screen(Terminal& terminal, Clock& clock) : terminal_(terminal), clock_(clock) {}

void Screen::put_text(int row, int col, std::string_view cp437, Attr attr) {
  changed_ = true;
  if (row < 1 || row > cells_.rows()) return;
  for (std::size_t i = 0; i < cp437.size(); ++i) {
    const int c = col + static_cast<int>(i);
    if (c > cells_.cols()) break;
    // Bytes left of the screen are dropped without shifting the rest: from col -1, the third byte
    // lands in column 1.
    if (c < 1) continue;
    cells_.at(row, c) = Cell{static_cast<std::uint8_t>(cp437[i]), attr};
  }
}

void Screen::put_chars(int row, int col, std::string_view cp437) {
  changed_ = true;
  if (row < 1 || row > cells_.rows()) return;
  for (std::size_t i = 0; i < cp437.size(); ++i) {
    const int c = col + static_cast<int>(i);
    if (c > cells_.cols()) break;
    if (c < 1) continue;
    cells_.at(row, c).ch = static_cast<std::uint8_t>(cp437[i]);
  }
}

void Screen::set_attr(int row, int col, int len, Attr attr) {
  changed_ = true;
  if (row < 1 || row > cells_.rows()) return;
  // The end counts from the col asked for, not the clipped start: col -1 with len 4 colours
  // columns 1 and 2.
  for (int c = std::max(col, 1); c < col + len && c <= cells_.cols(); ++c) cells_.at(row, c).attr = attr;
}

void Screen::fill(int top, int left, int rows, int cols, Cell cell) {
  changed_ = true;
  for (int r = std::max(top, 1); r < top + rows && r <= cells_.rows(); ++r)
    for (int c = std::max(left, 1); c < left + cols && c <= cells_.cols(); ++c) cells_.at(r, c) = cell;
}

void Screen::scroll(int top, int left, int rows, int cols, int n, Attr attr) {
  if (rows <= 0 || cols <= 0 || n == 0) return;
  changed_ = true;
  const Cell blank{' ', attr};
  // No row survives such a scroll, and the fills below would start or end outside the rectangle.
  if (n >= rows || -n >= rows) {
    fill(top, left, rows, cols, blank);
    return;
  }
  auto copy_row = [&](int from, int to) {
    for (int c = left; c < left + cols; ++c)
      if (cells_.contains(from, c) && cells_.contains(to, c)) cells_.at(to, c) = cells_.at(from, c);
  };
  if (n > 0) {
    // Top row first, so each row is read before it is overwritten: top 3, rows 5, n 2 copies 5, 6,
    // 7 to 3, 4, 5 and blanks 6 and 7.
    for (int r = top; r < top + rows - n; ++r) copy_row(r + n, r);
    fill(top + rows - n, left, n, cols, blank);
  } else {
    const int m = -n;
    // Bottom row first for the same reason; the other order would repeat the top rows downwards.
    for (int r = top + rows - 1; r >= top + m; --r) copy_row(r - m, r);
    fill(top, left, m, cols, blank);
  }
}

void Screen::clear(Attr attr) {
  fill(1, 1, cells_.rows(), cells_.cols(), Cell{' ', attr});
}

void Screen::place_cursor(int row, int col) {
  changed_ = true;
  cursor_.row = std::clamp(row, 1, cells_.rows());
  cursor_.col = std::clamp(col, 1, cells_.cols());
  cursor_.visible = true;
}

void Screen::show_cursor() {
  changed_ = true;
  cursor_.visible = true;
}
void Screen::hide_cursor() {
  changed_ = true;
  cursor_.visible = false;
}

void Screen::write_at_cursor(std::string_view cp437, Attr attr) {
  put_text(cursor_.row, cursor_.col, cp437, attr);
  // The cursor stops on the last column when the text reaches or passes it.
  cursor_.col = std::min(cells_.cols(), cursor_.col + static_cast<int>(cp437.size()));
}

void Screen::beep() {
  terminal_.beep();
}

void Screen::present() {
  terminal_.present(cells_, cursor_);
  changed_ = false;
}

bool Screen::key_waiting() {
  if (changed_) present();
  return terminal_.event_waiting();
}

InputEvent Screen::read_event() {
  // Runs once per call, outside the loop, so a resize does not repeat it; the loop presents again
  // whatever it drew.
  if (before_wait_) {
    present();
    before_wait_();
  }
  for (;;) {
    present();
    std::optional<InputEvent> e = terminal_.read_event(-1);
    if (!e) continue;
    if (e->kind == InputEvent::Kind::Resize) continue;  // the terminal redraws in full itself
    return *e;
  }
}

std::optional<InputEvent> Screen::take_ready_event() {
  for (;;) {
    if (!terminal_.event_waiting()) return std::nullopt;
    std::optional<InputEvent> e = terminal_.read_event(0);
    if (!e) return std::nullopt;
    if (e->kind != InputEvent::Kind::Resize) return e;
  }
}

KeyCode Screen::read_key() {
  for (;;) {
    InputEvent e = read_event();
    if (e.kind == InputEvent::Kind::Key) return e.key;
  }
}

}  // namespace rostella
