/*
 * Acts as a screen and keyboard held in memory: scripted input events are handed out in the order
 * they were pushed, and the latest presented frame can be read back as text.
 */
#include "platform/headless_terminal.hpp"

namespace rostella {

void HeadlessTerminal::push_key(KeyCode k) {
  InputEvent e;
  e.kind = InputEvent::Kind::Key;
  e.key = k;
  events_.push_back(e);
}

void HeadlessTerminal::push_keys(std::initializer_list<KeyCode> keys) {
  for (KeyCode k : keys) push_key(k);
}

void HeadlessTerminal::push_text(std::string_view cp437) {
  // The cast keeps bytes from 0x80 up from turning into negative key codes where char is signed.
  for (char c : cp437) push_key(static_cast<unsigned char>(c));
}

void HeadlessTerminal::push_paste(std::string_view cp437, std::size_t dropped) {
  InputEvent e;
  e.kind = InputEvent::Kind::Paste;
  e.text = std::string(cp437);
  e.dropped = dropped;
  events_.push_back(e);
}

void HeadlessTerminal::push_resize() {
  InputEvent e;
  e.kind = InputEvent::Kind::Resize;
  events_.push_back(e);
}

std::string HeadlessTerminal::text(int row, int col, int len) const {
  std::string s;
  // Reading stops at the first cell off the grid, so the result may be shorter than len.
  for (int c = col; c < col + len && grid_.contains(row, c); ++c)
    s.push_back(static_cast<char>(grid_.at(row, c).ch));
  return s;
}

std::string HeadlessTerminal::row_text(int row) const {
  return text(row, 1, grid_.cols());
}

std::string HeadlessTerminal::dump() const {
  std::string out;
  for (int r = 1; r <= grid_.rows(); ++r) {
    std::string line = row_text(r);
    while (!line.empty() && line.back() == ' ') line.pop_back();
    out += line;
    out += '\n';
  }
  return out;
}

void HeadlessTerminal::present(const CellGrid& grid, const CursorState& cursor) {
  grid_ = grid;
  cursor_ = cursor;
  ++frames_;
}

std::optional<InputEvent> HeadlessTerminal::read_event(int timeout_ms) {
  if (events_.empty()) {
    // A timed read of an empty queue gives up at once without waiting. An untimed one lets on_idle
    // push more events, and throws if there are still none rather than block for ever.
    if (timeout_ms >= 0) return std::nullopt;
    if (on_idle) on_idle(*this);
    if (events_.empty()) throw ScriptExhausted();
  }
  InputEvent e = events_.front();
  events_.pop_front();
  return e;
}

}  // namespace rostella
