/*
 * Draws inside one rectangle of a shared screen and puts back what lay under it. The constructor
 * settles size and position, copies the cells and cursor, and only then paints; the destructor
 * copies them back. In between, the drawing calls take window coordinates, cut them to the
 * rectangle and add top_ - 1 and left_ - 1 to reach screen cells.
 */
#include "screen/window.hpp"

#include <algorithm>

namespace rostella {

Window::Window(Screen& screen, const WindowLayout& layout) : screen_(screen), layout_(layout) {
  // Size is settled before position, which depends on it. Centring 7 rows on 25 gives (25 - 7) / 2
  // + 1 = 10, so rows 10 to 16; an explicit position too far down or right is moved back until the
  // whole window fits.
  layout_.rows = std::clamp(layout_.rows, 1, kScreenRows);
  layout_.cols = std::clamp(layout_.cols, 1, kScreenCols);
  top_ = layout_.row == kCentred ? (kScreenRows - layout_.rows) / 2 + 1 : layout_.row;
  left_ = layout_.col == kCentred ? (kScreenCols - layout_.cols) / 2 + 1 : layout_.col;
  top_ = std::clamp(top_, 1, kScreenRows - layout_.rows + 1);
  left_ = std::clamp(left_, 1, kScreenCols - layout_.cols + 1);
  // Has to come before the fill and the frame, or the destructor would restore this window's own
  // picture.
  saved_ = screen_.cells();
  saved_cursor_ = screen_.cursor();
  ++screen_.window_depth_;
  if (layout_.clear) screen_.fill(top_, left_, layout_.rows, layout_.cols, Cell{' ', layout_.attr});
  draw_frame();
}

Window::~Window() {
  // Only the window's own rectangle comes back: what the caller drew elsewhere meanwhile stays.
  for (int r = top_; r < top_ + layout_.rows; ++r)
    for (int c = left_; c < left_ + layout_.cols; ++c) screen_.cells().at(r, c) = saved_.at(r, c);
  screen_.cursor_ = saved_cursor_;
  // The cells above were written straight into the grid, so the change flag is raised here by
  // hand.
  screen_.changed_ = true;
  --screen_.window_depth_;
}

void Window::draw_frame() {
  if (layout_.frame == Frame::None || layout_.rows < 2 || layout_.cols < 2) return;
  const bool dbl = layout_.frame == Frame::Double;
  const char h = dbl ? box::kDoubleH : box::kSingleH;
  const char v = dbl ? box::kDoubleV : box::kSingleV;
  const int R = layout_.rows, C = layout_.cols;
  std::string top(static_cast<std::size_t>(C), h), bottom(static_cast<std::size_t>(C), h);
  top.front() = dbl ? box::kDoubleTL : box::kSingleTL;
  top.back() = dbl ? box::kDoubleTR : box::kSingleTR;
  bottom.front() = dbl ? box::kDoubleBL : box::kSingleBL;
  bottom.back() = dbl ? box::kDoubleBR : box::kSingleBR;
  write(1, 1, top);
  write(R, 1, bottom);
  for (int r = 2; r < R; ++r) {
    write(r, 1, std::string(1, v));
    write(r, C, std::string(1, v));
  }
  if (!layout_.title.empty()) {
    // A long title is cut to leave both corners. "Setup 1" in 80 columns starts at 1 + (80 - 7) /
    // 2 = 37.
    const int len = std::min(static_cast<int>(layout_.title.size()), C - 2);
    const int col = layout_.title_col > 0 ? layout_.title_col : 1 + (C - len) / 2;
    write(1, col, std::string_view(layout_.title).substr(0, static_cast<std::size_t>(len)));
  }
}

// Adjusts its arguments in place and returns false when nothing is left to draw. Column -1 with
// length 5 becomes column 1 with length 3; the text writers then skip the first c - col = 2
// characters, so the rest stays where it belongs.
bool Window::clip(int& row, int& col, int& len) const {
  if (row < 1 || row > layout_.rows) return false;
  if (col < 1) {
    len += col - 1;
    col = 1;
  }
  len = std::min(len, layout_.cols - col + 1);
  return len > 0;
}

void Window::write(int row, int col, std::string_view cp437) {
  write(row, col, cp437, layout_.attr);
}

void Window::write(int row, int col, std::string_view cp437, Attr attr) {
  int c = col, len = static_cast<int>(cp437.size());
  if (!clip(row, c, len)) return;
  screen_.put_text(top_ + row - 1, left_ + c - 1,
                   cp437.substr(static_cast<std::size_t>(c - col), static_cast<std::size_t>(len)), attr);
}

void Window::write_chars(int row, int col, std::string_view cp437) {
  int c = col, len = static_cast<int>(cp437.size());
  if (!clip(row, c, len)) return;
  screen_.put_chars(top_ + row - 1, left_ + c - 1,
                    cp437.substr(static_cast<std::size_t>(c - col), static_cast<std::size_t>(len)));
}

void Window::set_attr(int row, int col, int len, Attr attr) {
  if (!clip(row, col, len)) return;
  screen_.set_attr(top_ + row - 1, left_ + col - 1, len, attr);
}

void Window::blank(int row, int col, int rows, int cols) {
  blank(row, col, rows, cols, layout_.attr);
}

void Window::blank(int row, int col, int rows, int cols, Attr attr) {
  for (int r = row; r < row + rows; ++r) {
    // Fresh copies for each row, because clip() changes what it is given.
    int c = col, len = cols;
    int rr = r;
    if (!clip(rr, c, len)) continue;
    screen_.fill(top_ + rr - 1, left_ + c - 1, 1, len, Cell{' ', attr});
  }
}

void Window::scroll(int row, int col, int rows, int cols, int n) {
  // The far edges are taken before row and col are raised to 1; the other way round the rectangle
  // would slide instead of shrink. Row -1 with 5 rows ends at row 3, leaving rows 1 to 3.
  const int r2 = std::min(row + rows - 1, layout_.rows);
  const int c2 = std::min(col + cols - 1, layout_.cols);
  row = std::max(row, 1);
  col = std::max(col, 1);
  if (r2 < row || c2 < col) return;
  screen_.scroll(top_ + row - 1, left_ + col - 1, r2 - row + 1, c2 - col + 1, n, layout_.attr);
}

void Window::separator(int row) {
  std::string line(static_cast<std::size_t>(layout_.cols), box::kSingleH);
  if (layout_.frame == Frame::Double) {
    line.front() = box::kDoubleVSingleRight;
    line.back() = box::kDoubleVSingleLeft;
  } else if (layout_.frame == Frame::Single) {
    line.front() = box::kSingleTeeRight;
    line.back() = box::kSingleTeeLeft;
  }
  write(row, 1, line);
}

// Not clipped, unlike the drawing calls: the position is only translated to screen coordinates.
void Window::place_cursor(int row, int col) {
  screen_.place_cursor(top_ + row - 1, left_ + col - 1);
}

const Cell& Window::at(int row, int col) const {
  return screen_.cells().at(top_ + row - 1, left_ + col - 1);
}

}  // namespace rostella
