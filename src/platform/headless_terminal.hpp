// The terminal of the tests: a script of input events in, the presented grid kept for reading.
// When the script is used up and the program waits for input without a time-out, on_idle is
// called so a test can look at the screen and queue more input; if nothing is queued then,
// ScriptExhausted is thrown, which ends the procedure under test instead of hanging it.
#pragma once

#include <deque>
#include <functional>
#include <initializer_list>
#include <stdexcept>
#include <string>
#include <string_view>

#include "platform/terminal.hpp"

namespace rostella {

class ScriptExhausted : public std::runtime_error {
 public:
  ScriptExhausted() : std::runtime_error("the key script is used up") {}
};

class HeadlessTerminal final : public Terminal {
 public:
  // Input.
  void push_key(KeyCode k);
  void push_keys(std::initializer_list<KeyCode> keys);
  void push_text(std::string_view cp437);  // one key per byte
  // A paste as the decoder gives it: its text, and how many characters it left out.
  void push_paste(std::string_view cp437, std::size_t dropped = 0);
  void push_resize();
  std::size_t pending() const { return events_.size(); }
  std::function<void(HeadlessTerminal&)> on_idle;

  // What the program showed.
  const CellGrid& grid() const { return grid_; }
  const CursorState& cursor() const { return cursor_; }
  // len bytes of row from col (code page 437), or the whole row.
  std::string text(int row, int col, int len) const;
  std::string row_text(int row) const;
  // The rows joined with newlines, trailing blanks cut: handy in a failure message.
  std::string dump() const;
  Attr attr(int row, int col) const { return grid_.at(row, col).attr; }
  int beeps() const { return beeps_; }
  int frames() const { return frames_; }

  // Terminal.
  void present(const CellGrid& grid, const CursorState& cursor) override;
  void beep() override { ++beeps_; }
  std::optional<InputEvent> read_event(int timeout_ms) override;
  bool event_waiting() override { return !events_.empty(); }

 private:
  std::deque<InputEvent> events_;
  CellGrid grid_;
  CursorState cursor_;
  int beeps_ = 0;
  int frames_ = 0;
};

}  // namespace rostella
