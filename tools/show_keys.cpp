// rostella-keys: shows the key code of every key pressed, as the program's screens receive it,
// on the real terminal. For checking a terminal (or tmux settings) before reporting that a key
// does not work. Ctrl-X ends it.
#include <cstdio>
#include <deque>
#include <string>

#include "platform/terminal.hpp"
#include "platform/vt_terminal.hpp"

namespace {

using rostella::KeyCode;
namespace key = rostella::key;

// Turns a key code into a readable name by trying ranges in turn; the first match wins. A code
// that no test accepts gives "?", which is still useful because main prints the number in front of
// it.
std::string key_name(KeyCode k) {
  // The position in this table is the code minus key::Esc, so the names must follow the order of
  // the key codes from Esc to CtrlSpace without a gap. A key added inside that range needs its
  // name at the same place here.
  static const char* const kNamed[] = {"Esc",
                                       "Enter",
                                       "Backspace",
                                       "Tab",
                                       "keypad *",
                                       "Home",
                                       "Up",
                                       "PgUp",
                                       "keypad -",
                                       "Left",
                                       "Right",
                                       "keypad +",
                                       "End",
                                       "Down",
                                       "PgDn",
                                       "Ins",
                                       "Del",
                                       "Shift-Esc",
                                       "Shift-Enter",
                                       "Shift-Backspace",
                                       "Shift-Tab",
                                       "Shift-keypad -",
                                       "Shift-keypad +",
                                       "Ctrl-Esc",
                                       "Ctrl-Enter",
                                       "Ctrl-Backspace",
                                       "Ctrl-PrtSc",
                                       "Ctrl-Home",
                                       "Ctrl-PgUp",
                                       "Ctrl-Left",
                                       "Ctrl-Right",
                                       "Ctrl-End",
                                       "Ctrl-PgDn",
                                       "Shift-Space",
                                       "Ctrl-Space"};
  if (k >= key::Esc && k <= key::CtrlSpace) return kNamed[k - key::Esc];
  if (k == key::Unmappable) return "a character code page 437 lacks";
  if (k >= 32 && k <= 126) return std::string("'") + static_cast<char>(k) + "'";
  // Printable ASCII has already returned in quotes, so what is left below 256 is shown by number,
  // as in "character 200".
  if (k < 256) return "character " + std::to_string(k);
  for (int n = 1; n <= 12; ++n) {
    if (k == key::f(n)) return "F" + std::to_string(n);
    if (k == key::shift_f(n)) return "Shift-F" + std::to_string(n);
    if (k == key::ctrl_f(n)) return "Ctrl-F" + std::to_string(n);
    if (k == key::alt_f(n)) return "Alt-F" + std::to_string(n);
  }
  // Ctrl codes are 512 plus the capital letter: 600 - 512 = 88, which gives "Ctrl-X". Alt works
  // the same way below from 1024, so 1089 gives "Alt-A".
  if (k > 512 && k <= 512 + 'Z') return std::string("Ctrl-") + static_cast<char>(k - 512);
  if (k == key::AltMinus) return "Alt--";
  if (k == key::AltEquals) return "Alt-=";
  if (k > 1024 && k <= 1024 + 'Z') return std::string("Alt-") + static_cast<char>(k - 1024);
  return "?";
}

// Writes each byte of the text as one cell's character code, without decoding multi-byte
// characters. Text stops at the edge of the grid instead of wrapping, and a row outside the grid
// writes nothing.
void put(rostella::CellGrid& g, int row, int col, const std::string& text, rostella::Attr attr) {
  for (std::size_t i = 0; i < text.size() && g.contains(row, col + static_cast<int>(i)); ++i)
    g.at(row, col + static_cast<int>(i)) = rostella::Cell{static_cast<std::uint8_t>(text[i]), attr};
}

// Builds the whole picture afresh for each call, so lines that have scrolled away need no erasing.
// The rows and cols passed in are only printed as the terminal's size; the frame follows the
// grid's own size.
rostella::CellGrid draw(const std::deque<std::string>& lines, int rows, int cols) {
  using rostella::Cell;
  rostella::CellGrid g;
  constexpr rostella::Attr kFrame = 0x17;
  for (int r = 1; r <= g.rows(); ++r)
    for (int c = 1; c <= g.cols(); ++c) g.at(r, c) = Cell{' ', kFrame};
  // Both edge loops leave out the corners, which get their own characters afterwards.
  for (int c = 2; c < g.cols(); ++c) {
    g.at(1, c) = Cell{0xCD, kFrame};
    g.at(g.rows(), c) = Cell{0xCD, kFrame};
  }
  for (int r = 2; r < g.rows(); ++r) {
    g.at(r, 1) = Cell{0xBA, kFrame};
    g.at(r, g.cols()) = Cell{0xBA, kFrame};
  }
  g.at(1, 1) = Cell{0xC9, kFrame};
  g.at(1, g.cols()) = Cell{0xBB, kFrame};
  g.at(g.rows(), 1) = Cell{0xC8, kFrame};
  g.at(g.rows(), g.cols()) = Cell{0xBC, kFrame};
  // The title lies on the top border, so it must be written after the border or it would be
  // overwritten.
  put(g, 1, 30, " ROSTELLA key check ", 0x1E);
  put(g, 3, 4, "Press keys to see their codes. Ctrl-X ends.", 0x17);
  put(g, 4, 4, "Terminal " + std::to_string(cols) + " x " + std::to_string(rows), 0x17);
  int row = 6;
  // The caller keeps at most 17 lines, so they fill rows 6 to 22.
  for (const auto& line : lines) put(g, row++, 4, line, 0x70);
  return g;
}

}  // namespace

int main() {
  try {
    // The terminal is opened inside the try block, so a failure to open it also ends in the
    // message and exit status 1 below.
    rostella::VtTerminal term(
        "/dev/tty", rostella::terminal_traits_from(std::getenv("COLORTERM"), std::getenv("XTERM_VERSION")));
    std::deque<std::string> lines;
    while (true) {
      // The size is read again on every turn, so after a resize event the next picture shows the
      // new one.
      term.present(draw(lines, term.rows(), term.cols()), rostella::CursorState{});
      const auto e = term.read_event(-1);
      if (!e) continue;
      std::string line;
      if (e->kind == rostella::InputEvent::Kind::Resize) {
        line = "resize";
      } else if (e->kind == rostella::InputEvent::Kind::Paste) {
        // A paste arrives as one event and takes one line, however many characters it holds.
        line = "paste \"" + e->text + "\"";
      } else {
        // This test comes before the line is built, so Ctrl-X ends the loop without being listed.
        if (e->key == key::ctrl('X')) break;
        line = std::to_string(e->key) + " " + key_name(e->key);
      }
      // A long paste is cut to 70 characters, which from column 4 reaches column 73.
      if (line.size() > 70) line.resize(70);
      lines.push_back(line);
      // An 18th line pushes out the oldest, so the list scrolls upwards with the newest key at the
      // bottom.
      if (lines.size() > 17) lines.pop_front();
    }
    term.stop("rostella-keys: done");
  } catch (const rostella::TerminalError& e) {
    // The terminal object has been destroyed by the time this handler runs, so the message is
    // printed after its cleanup.
    std::fprintf(stderr, "rostella-keys: %s\n", e.what());
    return 1;
  }
  return 0;
}
