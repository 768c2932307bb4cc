// The terminal as the program sees it: a grid of PC cells (a code page 437 byte and an
// attribute byte) to present, a cursor, a beep, and a stream of input events.
// Two implementations: the real terminal (termios, VT output, key decoder) and the headless
// terminal of the tests (scripted events in, the presented grid kept for inspection).
#pragma once

#include <cstdint>
#include <cstring>
#include <optional>
#include <string>
#include <type_traits>
#include <vector>

#include "platform/keys.hpp"

namespace rostella {

inline constexpr int kScreenRows = 25;
inline constexpr int kScreenCols = 80;

// A PC text attribute: background in the high four bits (bit 7 = blink), foreground in the low four.
using Attr = std::uint8_t;

// The sixteen PC colours, in their attribute order.
// clang-format off
enum class Colour : std::uint8_t {
  Black, Blue, Green, Cyan, Red, Magenta, Brown, Grey,
  DarkGrey, LightBlue, LightGreen, LightCyan, LightRed, LightMagenta, Yellow, White,
};
// clang-format on
// The attribute of fg on bg.
constexpr Attr pc_attr(Colour fg, Colour bg) {
  return static_cast<Attr>(static_cast<unsigned>(bg) << 4 | static_cast<unsigned>(fg));
}

struct Cell {
  std::uint8_t ch = ' ';  // code page 437
  Attr attr = pc_attr(Colour::Grey, Colour::Black);
  bool operator==(const Cell&) const = default;
};

// Rows and columns are counted from 1, as every screen of the program counts them.
class CellGrid {
 public:
  CellGrid(int rows = kScreenRows, int cols = kScreenCols) : rows_(rows), cols_(cols), cells_(rows * cols) {}
  int rows() const { return rows_; }
  int cols() const { return cols_; }
  Cell& at(int row, int col) { return cells_[(row - 1) * cols_ + (col - 1)]; }
  const Cell& at(int row, int col) const { return cells_[(row - 1) * cols_ + (col - 1)]; }
  bool contains(int row, int col) const { return row >= 1 && row <= rows_ && col >= 1 && col <= cols_; }
  // Compared as bytes (a cell is two bytes without padding): the terminal compares the whole
  // screen each time it is presented.
  bool operator==(const CellGrid& other) const {
    static_assert(std::has_unique_object_representations_v<Cell>);
    return rows_ == other.rows_ && cols_ == other.cols_ &&
           std::memcmp(cells_.data(), other.cells_.data(), cells_.size() * sizeof(Cell)) == 0;
  }

 private:
  int rows_;
  int cols_;
  std::vector<Cell> cells_;
};

struct CursorState {
  int row = 1;
  int col = 1;
  bool visible = false;
};

struct InputEvent {
  enum class Kind { Key, Paste, Resize };
  Kind kind = Kind::Key;
  KeyCode key = 0;          // Kind::Key
  std::string text;         // Kind::Paste: the pasted text as code page 437 bytes (cp437_nearest),
                            // each line break one LF
  std::size_t dropped = 0;  // Kind::Paste: characters left out, having nothing near in the code page
};

class Terminal {
 public:
  virtual ~Terminal() = default;

  // Shows the grid and the cursor; only cells that changed since the last call are sent.
  virtual void present(const CellGrid& grid, const CursorState& cursor) = 0;
  // The standard beep.
  virtual void beep() = 0;
  // Waits up to timeout_ms (negative: without limit) for the next event; nothing when the time ran out.
  virtual std::optional<InputEvent> read_event(int timeout_ms) = 0;
  // Whether an event is ready to be read without waiting (a terminal may ask its input at most
  // every few milliseconds: long runs call this once a record).
  virtual bool event_waiting() = 0;
};

}  // namespace rostella
