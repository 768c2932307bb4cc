// Windows: a rectangle of the screen opened over what is there, restored when the Window is
// destroyed (RAII; windows close in the reverse order they opened). Full screens are windows of
// 25 x 80 at row 1, column 1. All drawing coordinates are relative to the window (1,1 = its
// top-left cell, the frame included) and are cut at the window's edges.
#pragma once

#include <string>
#include <string_view>

#include "screen/screen.hpp"

namespace rostella {

enum class Frame { None, Single, Double };

// Code page 437 line-drawing characters used by the frames and separators.
namespace box {
inline constexpr char kSingleH = '\xC4', kSingleV = '\xB3';
inline constexpr char kSingleTL = '\xDA', kSingleTR = '\xBF', kSingleBL = '\xC0', kSingleBR = '\xD9';
inline constexpr char kSingleTeeDown = '\xC2', kSingleTeeUp = '\xC1', kSingleCross = '\xC5';
inline constexpr char kSingleTeeRight = '\xC3', kSingleTeeLeft = '\xB4';
inline constexpr char kDoubleH = '\xCD', kDoubleV = '\xBA';
inline constexpr char kDoubleTL = '\xC9', kDoubleTR = '\xBB', kDoubleBL = '\xC8', kDoubleBR = '\xBC';
// Where a single line meets a double frame: left side, right side, top, bottom.
inline constexpr char kDoubleVSingleRight = '\xC7', kDoubleVSingleLeft = '\xB6';
inline constexpr char kDoubleHSingleDown = '\xD1', kDoubleHSingleUp = '\xCF';
inline constexpr char kArrowUp = '\x18', kArrowDown = '\x19';
// The Enter key as the key legends show it: a left arrow and a corner.
inline constexpr std::string_view kEnterSymbol = "\x11\xD9";
}  // namespace box

// Row or column 0: centred on the screen.
inline constexpr int kCentred = 0;

struct WindowLayout {
  int rows = kScreenRows;
  int cols = kScreenCols;
  Attr attr = pc_attr(Colour::Grey, Colour::Black);
  Frame frame = Frame::None;
  int row = kCentred;  // top row on the screen
  int col = kCentred;  // left column on the screen
  std::string title;   // shown in the top frame
  int title_col = 0;   // window column of the title; 0 = centred
  bool clear = true;   // fill the window with blanks in attr when it opens
};

class Window {
 public:
  Window(Screen& screen, const WindowLayout& layout);
  ~Window();
  Window(const Window&) = delete;
  Window& operator=(const Window&) = delete;

  Screen& screen() { return screen_; }
  int top() const { return top_; }    // screen row of window row 1
  int left() const { return left_; }  // screen column of window column 1
  int rows() const { return layout_.rows; }
  int cols() const { return layout_.cols; }
  Attr attr() const { return layout_.attr; }
  Frame frame() const { return layout_.frame; }

  // Text in the window's attribute, or in attr.
  void write(int row, int col, std::string_view cp437);
  void write(int row, int col, std::string_view cp437, Attr attr);
  // Characters only: the cells keep their attribute.
  void write_chars(int row, int col, std::string_view cp437);
  void set_attr(int row, int col, int len, Attr attr);
  // Blanks a rectangle (in the window's attribute, or in attr).
  void blank(int row, int col, int rows, int cols);
  void blank(int row, int col, int rows, int cols, Attr attr);
  // Scrolls a rectangle by n rows (n > 0 up, n < 0 down); rows that come in are blank.
  void scroll(int row, int col, int rows, int cols, int n);
  // A single-line separator across the window at row, joined to the frame.
  void separator(int row);
  void place_cursor(int row, int col);
  void hide_cursor() { screen_.hide_cursor(); }
  const Cell& at(int row, int col) const;

  // Draws the frame again (with the title), e.g. after writing over it.
  void draw_frame();

 private:
  bool clip(int& row, int& col, int& len) const;

  Screen& screen_;
  WindowLayout layout_;
  int top_ = 1;
  int left_ = 1;
  CellGrid saved_;
  CursorState saved_cursor_;
};

}  // namespace rostella
