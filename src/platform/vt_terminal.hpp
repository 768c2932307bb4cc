// The real terminal: a tty in raw mode showing the PC cell grid through VT sequences (alternate
// screen, SGR colours, code page 437 as UTF-8, cell-by-cell diff rendering) and reading keys
// through the KeyDecoder. While one exists it owns the tty and the process's signal handlers;
// the tty is given back as it was found on every way out (stop(), destruction, SIGINT, SIGTERM,
// SIGHUP, SIGQUIT, a crash) and across SIGTSTP/SIGCONT. SIGTERM, SIGHUP and SIGINT end the run
// in order from the next wait for a key (TerminalSignal).
#pragma once

#include <cstdint>
#include <limits>
#include <stdexcept>
#include <string>
#include <string_view>
#include <vector>

#include "platform/key_decoder.hpp"
#include "platform/terminal.hpp"

namespace rostella {

class TerminalError : public std::runtime_error {
 public:
  using std::runtime_error::runtime_error;
};

// Thrown by the wait for a key once SIGTERM, SIGHUP or SIGINT has come: the program is to end
// in order (its files closed), then end by the same signal (raise_again()). A second such signal
// ends the process at once.
class TerminalSignal : public std::runtime_error {
 public:
  explicit TerminalSignal(int sig)
      : std::runtime_error("ended by signal " + std::to_string(sig)), sig_(sig) {}
  int signal() const { return sig_; }
  // With the terminal given back: the signal's own action, so that the process ends as it would
  // have (the shell sees the signal).
  [[noreturn]] void raise_again() const;

 private:
  int sig_;
};

// How colours are sent: as the terminal's sixteen indexed colours (SGR 30-37, 90-97, 40-47),
// which each terminal's palette draws its own way, or as the PC's own RGB values (SGR 38;2 and
// 48;2), where the terminal takes 24-bit colour.
enum class ColourDepth { Indexed, Direct };

// What the program asks of the terminal beyond what every terminal gets.
struct TerminalTraits {
  ColourDepth colours = ColourDepth::Indexed;
  // The keypad in application mode (ESC = while the program runs), so that with Num Lock off
  // the keypad's Enter arrives as SS3 M and Shift with it as Shift-Enter (with Num Lock on
  // xterm sends CR for both). Only where that leaves what the other keypad keys type as it is:
  // xterm still sends digits and + - * with Num Lock on, where the Linux console would send
  // SS3 P..S (read as F1..F4) and others SS3 j..y.
  bool application_keypad = false;
};

// The traits the environment's variables give (each null when unset): COLORTERM "truecolor"
// or "24bit" for 24-bit colour; XTERM_VERSION, which xterm alone sets, for the keypad.
TerminalTraits terminal_traits_from(const char* colorterm, const char* xterm_version);

class VtTerminal final : public Terminal {
 public:
  // Takes over the terminal at tty_path. Throws TerminalError when there is none, when it is
  // not a terminal, or when another VtTerminal is active in this process.
  explicit VtTerminal(const std::string& tty_path = "/dev/tty", TerminalTraits traits = {});
  ~VtTerminal() override;
  VtTerminal(const VtTerminal&) = delete;
  VtTerminal& operator=(const VtTerminal&) = delete;

  // Gives the terminal back as it was found and then, when message (code page 437) is not empty,
  // writes it on the normal screen, so a message of the program's last moments stays readable.
  // Safe to call more than once (once stopped, a message goes to standard error); afterwards
  // present() does nothing and read_event() throws.
  void stop(std::string_view message = {});
  bool active() const { return started_; }

  // The terminal's size as last read, and whether it is below the 80 x 25 the program needs
  // (then a message asks for a larger window, and keys are dropped until it is large enough).
  int rows() const { return term_rows_; }
  int cols() const { return term_cols_; }
  bool too_small() const { return term_rows_ < kScreenRows || term_cols_ < kScreenCols; }

  // Terminal. read_event() returns a Resize event after the window changed size, once it has
  // shown the whole screen again; it throws TerminalError when the terminal has gone away.
  void present(const CellGrid& grid, const CursorState& cursor) override;
  void beep() override;
  std::optional<InputEvent> read_event(int timeout_ms) override;
  bool event_waiting() override;

 private:
  void handle_signals();
  void read_size();
  void read_input();
  void render();
  void render_too_small(std::string& out) const;
  void write_out(std::string_view bytes);
  std::optional<InputEvent> next_event(std::int64_t now_ms);

  bool started_ = false;
  int in_fd_ = -1;
  int out_fd_ = -1;
  int term_rows_ = kScreenRows;
  int term_cols_ = kScreenCols;
  KeyDecoder decoder_;
  TerminalTraits traits_;

  // What the program last presented, and what the terminal shows now.
  CellGrid back_;
  CursorState cursor_;
  bool have_frame_ = false;
  CellGrid front_;
  bool front_valid_ = false;  // false: the next render draws every cell
  bool small_shown_ = false;  // the too-small message is on the screen
  bool cursor_shown_ = false;
  CursorState shown_cursor_;  // where it is, while cursor_shown_
  bool resize_pending_ = false;
  // When event_waiting() last asked the terminal for input (ms of the steady clock).
  static constexpr std::int64_t kInputPollMs = 10;
  std::int64_t last_input_poll_ = std::numeric_limits<std::int64_t>::min() / 2;
  std::vector<std::string> glyphs_;  // UTF-8 for each code page 437 byte
};

}  // namespace rostella
