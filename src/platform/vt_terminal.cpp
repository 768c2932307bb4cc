#include "platform/vt_terminal.hpp"

#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <sys/ioctl.h>
#include <termios.h>
#include <unistd.h>

#include <algorithm>
#include <array>
#include <cerrno>
#include <chrono>
#include <cstdlib>
#include <cstring>

#include "platform/cp437.hpp"

namespace rostella {
namespace {

// Entering: the alternate screen first, then the keyboard modes (the kitty protocol keeps one
// stack per screen, so its push belongs to the alternate screen), bracketed paste, no autowrap
// (the bottom-right cell can be written without scrolling), hidden cursor, a clean page.
constexpr std::string_view kEnter =
    "\x1b[?1049h"  // alternate screen
    "\x1b[>1u"     // kitty keyboard protocol: disambiguate
    "\x1b[>4;2m"   // xterm modifyOtherKeys 2
    "\x1b[?2004h"  // bracketed paste
    "\x1b[?7l"     // autowrap off
    "\x1b[?25l"    // cursor hidden
    "\x1b[0m\x1b[H\x1b[2J";
// Leaving undoes it in the reverse order.
constexpr std::string_view kLeave =
    "\x1b[0m\x1b[2J"
    "\x1b[<u"   // pop the kitty flags while still on the alternate screen
    "\x1b[>4m"  // modifyOtherKeys back to its default
    "\x1b[?2004l"
    "\x1b[?7h"
    "\x1b[?25h"
    "\x1b[?1049l"
    "\x1b[0m";  // an old console that took CSI > 4 m for SGR 4 is not left underlining

// ---- What the signal handlers need, kept where a handler can reach it. ----
// Only one VtTerminal is active at a time; these are written before the handlers are installed
// and read by them, so everything a handler touches is a plain value or a sig_atomic_t.

struct SignalState {
  int tty_fd = -1;
  int wake_write = -1;
  int wake_read = -1;
  termios saved{};
  termios raw{};
  volatile sig_atomic_t installed = 0;
  volatile sig_atomic_t modes_on = 0;  // raw mode and our screen modes are on the terminal
  volatile sig_atomic_t keypad = 0;    // the keypad's application mode is part of them
  volatile sig_atomic_t resized = 0;
  volatile sig_atomic_t continued = 0;
  volatile sig_atomic_t ending = 0;  // SIGTERM, SIGHUP or SIGINT asked the program to end
  volatile sig_atomic_t woken = 0;   // the wake pipe holds a byte to drain
};
SignalState g;

// Signals that end the program: the terminal is restored and the signal goes on to its earlier
// action (the default, which ends the process, or a sanitizer's report).
constexpr std::array<int, 9> kFatalSignals = {SIGINT,  SIGTERM, SIGHUP, SIGQUIT, SIGSEGV,
                                              SIGABRT, SIGBUS,  SIGFPE, SIGILL};
constexpr std::array<int, 3> kJobSignals = {SIGTSTP, SIGCONT, SIGWINCH};
struct sigaction g_old_fatal[kFatalSignals.size()];
struct sigaction g_old_job[kJobSignals.size()];
bool g_fatal_installed[kFatalSignals.size()];

alignas(16) char g_alt_stack[64 * 1024];  // so a stack overflow can still restore the terminal

void write_raw(int fd, const char* p, std::size_t n) {
  while (n > 0) {
    const ssize_t w = ::write(fd, p, n);
    if (w < 0) {
      if (errno == EINTR) continue;
      return;  // a terminal that has gone takes nothing more
    }
    p += w;
    n -= static_cast<std::size_t>(w);
  }
}

// Both are async-signal-safe: write() and tcsetattr() only.
void modes_on() {
  if (g.modes_on || g.tty_fd < 0) return;
  ::tcsetattr(g.tty_fd, TCSANOW, &g.raw);
  write_raw(g.tty_fd, kEnter.data(), kEnter.size());
  if (g.keypad) write_raw(g.tty_fd, "\x1b=", 2);
  g.modes_on = 1;
}

void modes_off() {
  if (!g.modes_on || g.tty_fd < 0) return;
  if (g.keypad) write_raw(g.tty_fd, "\x1b>", 2);
  write_raw(g.tty_fd, kLeave.data(), kLeave.size());
  ::tcsetattr(g.tty_fd, TCSANOW, &g.saved);
  g.modes_on = 0;
}

void wake() {
  if (g.wake_write >= 0) {
    const char c = 0;
    [[maybe_unused]] const ssize_t w = ::write(g.wake_write, &c, 1);
    g.woken = 1;
  }
}

std::size_t fatal_index(int sig) {
  for (std::size_t i = 0; i < kFatalSignals.size(); ++i)
    if (kFatalSignals[i] == sig) return i;
  return 0;
}

void on_fatal(int sig) {
  modes_off();
  // Back to the earlier action; the signal raised here is delivered when the handler returns
  // (a fault simply happens again), so the process ends the way it would have without us.
  ::sigaction(sig, &g_old_fatal[fatal_index(sig)], nullptr);
  ::raise(sig);
}

// SIGTERM, SIGHUP (a closed terminal) and SIGINT end the program in order: the next wait for a
// key ends the run through the way out of every screen, so the data files are closed (their
// journals written back) before the signal ends the process. A second one does not wait.
void on_end_signal(int sig) {
  if (g.ending) {
    on_fatal(sig);
    return;
  }
  g.ending = sig;
  wake();
}

bool ends_in_order(int sig) {
  return sig == SIGTERM || sig == SIGHUP || sig == SIGINT;
}

void on_job_signal(int sig) {
  const int saved_errno = errno;
  if (sig == SIGWINCH) {
    g.resized = 1;
  } else if (sig == SIGTSTP) {
    modes_off();
    struct sigaction dfl {
    }, ours{};
    dfl.sa_handler = SIG_DFL;
    sigemptyset(&dfl.sa_mask);
    ::sigaction(SIGTSTP, &dfl, &ours);
    sigset_t tstp, before;
    sigemptyset(&tstp);
    sigaddset(&tstp, SIGTSTP);
    ::sigprocmask(SIG_UNBLOCK, &tstp, &before);
    ::raise(SIGTSTP);  // the process stops here until SIGCONT
    ::sigprocmask(SIG_SETMASK, &before, nullptr);
    ::sigaction(SIGTSTP, &ours, nullptr);
    modes_on();
    g.continued = 1;
  } else if (sig == SIGCONT) {
    // Also after a stop we did not see (SIGSTOP): the shell may have reset the tty meanwhile.
    if (g.modes_on) ::tcsetattr(g.tty_fd, TCSANOW, &g.raw);
    modes_on();
    g.continued = 1;
  }
  wake();
  errno = saved_errno;
}

// Blocks the signals whose handlers write to the terminal, so that none lands in the middle of
// an escape sequence the program is writing.
class BlockTerminalSignals {
 public:
  BlockTerminalSignals() {
    sigset_t set;
    sigemptyset(&set);
    for (int s : kJobSignals) sigaddset(&set, s);
    for (int s : {SIGINT, SIGTERM, SIGHUP, SIGQUIT}) sigaddset(&set, s);
    ::pthread_sigmask(SIG_BLOCK, &set, &before_);
  }
  ~BlockTerminalSignals() { ::pthread_sigmask(SIG_SETMASK, &before_, nullptr); }
  BlockTerminalSignals(const BlockTerminalSignals&) = delete;
  BlockTerminalSignals& operator=(const BlockTerminalSignals&) = delete;

 private:
  sigset_t before_;
};

void install_handlers() {
  stack_t ss{};
  ss.ss_sp = g_alt_stack;
  ss.ss_size = sizeof g_alt_stack;
  ::sigaltstack(&ss, nullptr);

  sigset_t all_ours;
  sigemptyset(&all_ours);
  for (int s : kJobSignals) sigaddset(&all_ours, s);
  for (int s : {SIGINT, SIGTERM, SIGHUP, SIGQUIT}) sigaddset(&all_ours, s);

  for (std::size_t i = 0; i < kFatalSignals.size(); ++i) {
    ::sigaction(kFatalSignals[i], nullptr, &g_old_fatal[i]);
    // A signal the program was started with ignored (nohup) stays ignored.
    g_fatal_installed[i] = g_old_fatal[i].sa_handler != SIG_IGN;
    if (!g_fatal_installed[i]) continue;
    struct sigaction sa {};
    sa.sa_handler = ends_in_order(kFatalSignals[i]) ? on_end_signal : on_fatal;
    sa.sa_mask = all_ours;
    sa.sa_flags = SA_ONSTACK;
    ::sigaction(kFatalSignals[i], &sa, nullptr);
  }
  for (std::size_t i = 0; i < kJobSignals.size(); ++i) {
    struct sigaction sa {};
    sa.sa_handler = on_job_signal;
    sa.sa_mask = all_ours;
    sa.sa_flags = SA_RESTART;
    ::sigaction(kJobSignals[i], &sa, &g_old_job[i]);
  }
  g.installed = 1;
}

void uninstall_handlers() {
  for (std::size_t i = 0; i < kFatalSignals.size(); ++i)
    if (g_fatal_installed[i]) ::sigaction(kFatalSignals[i], &g_old_fatal[i], nullptr);
  for (std::size_t i = 0; i < kJobSignals.size(); ++i) ::sigaction(kJobSignals[i], &g_old_job[i], nullptr);
  g.installed = 0;
}

// A normal end that skips the destructors (std::exit from deep inside) still restores the tty.
void restore_at_exit() {
  modes_off();
}

std::int64_t now_ms() {
  using namespace std::chrono;
  return duration_cast<milliseconds>(steady_clock::now().time_since_epoch()).count();
}

// PC colour order (black, blue, green, cyan, red, magenta, brown, grey) to ANSI order
// (black, red, green, yellow, blue, magenta, cyan, white).
constexpr std::array<int, 8> kPcToAnsi = {0, 4, 2, 6, 1, 5, 3, 7};

// The PC's sixteen text colours (the CGA/VGA palette), in the attribute byte's order.
constexpr std::array<std::uint32_t, 16> kPcRgb = {0x000000, 0x0000AA, 0x00AA00, 0x00AAAA, 0xAA0000, 0xAA00AA,
                                                  0xAA5500, 0xAAAAAA, 0x555555, 0x5555FF, 0x55FF55, 0x55FFFF,
                                                  0xFF5555, 0xFF55FF, 0xFFFF55, 0xFFFFFF};

void append_rgb(std::string& out, std::uint32_t rgb) {
  out += ";2;" + std::to_string(rgb >> 16) + ';' + std::to_string((rgb >> 8) & 0xFF) + ';' +
         std::to_string(rgb & 0xFF);
}

void append_sgr(std::string& out, Attr a, ColourDepth colours) {
  const int fg = a & 0x0F;
  const int bg = (a >> 4) & 0x07;
  out += "\x1b[0;";
  if (colours == ColourDepth::Direct) {
    out += "38";
    append_rgb(out, kPcRgb[static_cast<std::size_t>(fg)]);
    out += ";48";
    append_rgb(out, kPcRgb[static_cast<std::size_t>(bg)]);
  } else {
    out += std::to_string(((fg & 8) ? 90 : 30) + kPcToAnsi[fg & 7]);
    out += ';';
    out += std::to_string(40 + kPcToAnsi[bg]);
  }
  if (a & 0x80) out += ";5";
  out += 'm';
}

void append_move(std::string& out, int row, int col) {
  out += "\x1b[";
  out += std::to_string(row);
  out += ';';
  out += std::to_string(col);
  out += 'H';
}

}  // namespace

TerminalTraits terminal_traits_from(const char* colorterm, const char* xterm_version) {
  TerminalTraits t;
  const std::string_view c = colorterm ? colorterm : "";
  if (c == "truecolor" || c == "24bit") t.colours = ColourDepth::Direct;
  t.application_keypad = xterm_version != nullptr && *xterm_version != '\0';
  return t;
}

VtTerminal::VtTerminal(const std::string& tty_path, TerminalTraits traits) : traits_(traits) {
  if (g.installed) throw TerminalError("the terminal is already in use");
  out_fd_ = ::open(tty_path.c_str(), O_WRONLY | O_NOCTTY | O_CLOEXEC);
  if (out_fd_ < 0)
    throw TerminalError("ROSTELLA needs a terminal (" + tty_path + ": " + std::strerror(errno) + ")");
  termios saved{};
  if (::tcgetattr(out_fd_, &saved) != 0) {
    const int e = errno;
    ::close(out_fd_);
    throw TerminalError("ROSTELLA needs a terminal (" + tty_path + ": " + std::strerror(e) + ")");
  }
  in_fd_ = ::open(tty_path.c_str(), O_RDONLY | O_NOCTTY | O_CLOEXEC | O_NONBLOCK);
  int wake_pipe[2];
  if (in_fd_ < 0 || ::pipe2(wake_pipe, O_CLOEXEC | O_NONBLOCK) != 0) {
    const int e = errno;
    if (in_fd_ >= 0) ::close(in_fd_);
    ::close(out_fd_);
    throw TerminalError(std::string("cannot read the terminal: ") + std::strerror(e));
  }

  glyphs_.resize(256);
  for (int b = 0; b < 256; ++b) {
    char32_t u = cp437_to_unicode(static_cast<unsigned char>(b));
    if (u < 0x20 || (u >= 0x7F && u < 0xA0)) u = ' ';  // never send a control character as a glyph
    append_utf8(glyphs_[b], u);
  }

  termios raw = saved;
  // No signals from keys (Ctrl-C, Ctrl-Z and Ctrl-\ are keys of the program), no flow control
  // (Ctrl-S and Ctrl-Q are keys too), no Ctrl-V, CR stays CR; bytes one by one, unechoed.
  raw.c_iflag &= ~static_cast<tcflag_t>(IXON | IXOFF | ICRNL | INLCR | IGNCR | BRKINT | INPCK | ISTRIP);
  raw.c_lflag &= ~static_cast<tcflag_t>(ISIG | IEXTEN | ICANON | ECHO | ECHONL);
  raw.c_oflag &= ~static_cast<tcflag_t>(OPOST);
  raw.c_cflag |= CS8;
  raw.c_cc[VMIN] = 1;
  raw.c_cc[VTIME] = 0;

  {
    BlockTerminalSignals block;
    g.tty_fd = out_fd_;
    g.keypad = traits_.application_keypad ? 1 : 0;
    g.wake_read = wake_pipe[0];
    g.wake_write = wake_pipe[1];
    g.saved = saved;
    g.raw = raw;
    g.resized = 0;
    g.continued = 0;
    install_handlers();
    modes_on();
  }
  static const bool at_exit_registered = [] { return std::atexit(restore_at_exit) == 0; }();
  (void)at_exit_registered;
  started_ = true;
  read_size();
}

VtTerminal::~VtTerminal() {
  stop();
}

void TerminalSignal::raise_again() const {
  struct sigaction dfl {};
  dfl.sa_handler = SIG_DFL;
  ::sigaction(sig_, &dfl, nullptr);
  sigset_t set;
  sigemptyset(&set);
  sigaddset(&set, sig_);
  ::pthread_sigmask(SIG_UNBLOCK, &set, nullptr);
  ::raise(sig_);
  ::_exit(128 + sig_);  // not reached: the default action of these signals ends the process
}

void VtTerminal::stop(std::string_view message) {
  if (started_) {
    {
      BlockTerminalSignals block;
      modes_off();
      uninstall_handlers();
      g.tty_fd = -1;
      ::close(g.wake_read);
      ::close(g.wake_write);
      g.wake_read = g.wake_write = -1;
    }
    started_ = false;
    if (!message.empty()) {
      std::string text = cp437_to_utf8(message);
      text += '\n';
      write_raw(out_fd_, text.data(), text.size());
    }
    ::close(in_fd_);
    ::close(out_fd_);
    in_fd_ = out_fd_ = -1;
  } else if (!message.empty()) {
    std::string text = cp437_to_utf8(message);
    text += '\n';
    write_raw(STDERR_FILENO, text.data(), text.size());
  }
}

void VtTerminal::read_size() {
  winsize ws{};
  if (::ioctl(out_fd_, TIOCGWINSZ, &ws) == 0 && ws.ws_row > 0 && ws.ws_col > 0) {
    term_rows_ = ws.ws_row;
    term_cols_ = ws.ws_col;
  } else {
    term_rows_ = kScreenRows;  // a terminal that does not say is taken to be the size we need
    term_cols_ = kScreenCols;
  }
}

void VtTerminal::handle_signals() {
  if (!started_) return;
  if (g.ending) throw TerminalSignal(g.ending);
  // Drained only after a signal: a long run asks for Esc once a record, and a read that finds
  // the pipe empty is a system call each time.
  if (g.woken) {
    g.woken = 0;
    char drain[64];
    while (::read(g.wake_read, drain, sizeof drain) > 0) {
    }
  }
  bool redraw = false;
  if (g.resized) {
    g.resized = 0;
    resize_pending_ = true;
    redraw = true;
  }
  if (g.continued) {
    g.continued = 0;
    redraw = true;
  }
  if (redraw) {
    read_size();
    front_valid_ = false;
    small_shown_ = false;
    cursor_shown_ = false;
    render();
  }
}

void VtTerminal::write_out(std::string_view bytes) {
  if (!started_ || bytes.empty()) return;
  BlockTerminalSignals block;
  if (!g.modes_on) return;  // stopped in between: the screen is the shell's
  write_raw(out_fd_, bytes.data(), bytes.size());
}

void VtTerminal::present(const CellGrid& grid, const CursorState& cursor) {
  if (!started_) return;
  if (back_.rows() != grid.rows() || back_.cols() != grid.cols()) front_valid_ = false;
  back_ = grid;
  cursor_ = cursor;
  have_frame_ = true;
  handle_signals();
  render();
}

void VtTerminal::render_too_small(std::string& out) const {
  out += "\x1b[0m\x1b[?25l\x1b[H\x1b[2J";
  const std::vector<std::string> paragraphs = {
      "ROSTELLA needs a window", "of at least 80 x 25.",
      "This one is " + std::to_string(term_cols_) + " x " + std::to_string(term_rows_) + ".",
      "Please make it larger."};
  // Word-wrapped to the window (autowrap is off) and centred in it.
  std::vector<std::string> lines;
  for (const std::string& text : paragraphs) {
    std::string line;
    std::size_t i = 0;
    while (i < text.size()) {
      std::size_t j = text.find(' ', i);
      if (j == std::string::npos) j = text.size();
      std::string word = text.substr(i, j - i);
      i = j + 1;
      if (static_cast<int>(word.size()) > term_cols_) word.resize(static_cast<std::size_t>(term_cols_));
      if (!line.empty() && static_cast<int>(line.size() + 1 + word.size()) > term_cols_) {
        lines.push_back(line);
        line.clear();
      }
      if (!line.empty()) line += ' ';
      line += word;
    }
    lines.push_back(line);
  }
  const int top = std::max(1, (term_rows_ - static_cast<int>(lines.size())) / 2 + 1);
  for (std::size_t k = 0; k < lines.size() && top + static_cast<int>(k) <= term_rows_; ++k) {
    append_move(out, top + static_cast<int>(k),
                std::max(1, (term_cols_ - static_cast<int>(lines[k].size())) / 2 + 1));
    out += lines[k];
  }
}

void VtTerminal::render() {
  if (!started_) return;
  std::string out;
  if (too_small()) {
    if (!small_shown_) {
      render_too_small(out);
      small_shown_ = true;
      front_valid_ = false;
      cursor_shown_ = false;
      write_out(out);
    }
    return;
  }
  if (!have_frame_) return;
  const bool show_cursor = cursor_.visible && back_.contains(cursor_.row, cursor_.col) &&
                           cursor_.row <= term_rows_ && cursor_.col <= term_cols_;
  // The terminal shows this frame already: nothing is sent. Long runs present the screen each
  // time they poll for Esc, once a record or a printed line group.
  if (front_valid_ && front_ == back_ && show_cursor == cursor_shown_ &&
      (!show_cursor || (shown_cursor_.row == cursor_.row && shown_cursor_.col == cursor_.col)))
    return;
  out += "\x1b[?2026h";  // synchronized update, where the terminal knows it
  if (!front_valid_) {
    out += "\x1b[0m\x1b[?25l\x1b[H\x1b[2J";
    cursor_shown_ = false;
    front_ = CellGrid(back_.rows(), back_.cols());
  } else if (cursor_shown_) {
    out += "\x1b[?25l";  // no cursor flying over the screen while cells change
    cursor_shown_ = false;
  }
  small_shown_ = false;
  const int rows = std::min(back_.rows(), term_rows_);
  const int cols = std::min(back_.cols(), term_cols_);
  int attr = -1;  // unknown after a clear or between frames
  for (int r = 1; r <= rows; ++r) {
    int at_col = 0;  // where the terminal's cursor is on this row, 0 when unknown
    for (int c = 1; c <= cols; ++c) {
      const Cell& want = back_.at(r, c);
      if (front_valid_ && front_.at(r, c) == want) continue;
      // A short run of unchanged cells costs less to rewrite than to jump over.
      if (at_col != 0 && c > at_col && c - at_col <= 4) {
        for (int k = at_col; k < c; ++k) {
          const Cell& same = back_.at(r, k);
          if (same.attr != attr) {
            append_sgr(out, same.attr, traits_.colours);
            attr = same.attr;
          }
          out += glyphs_[same.ch];
        }
      } else if (at_col != c) {
        append_move(out, r, c);
      }
      if (want.attr != attr) {
        append_sgr(out, want.attr, traits_.colours);
        attr = want.attr;
      }
      out += glyphs_[want.ch];
      front_.at(r, c) = want;
      at_col = c + 1 <= term_cols_ ? c + 1 : 0;
    }
  }
  front_valid_ = true;
  if (show_cursor) {
    append_move(out, cursor_.row, cursor_.col);
    out += "\x1b[?25h";
    cursor_shown_ = true;
    shown_cursor_ = cursor_;
  }
  out += "\x1b[?2026l";
  write_out(out);
}

void VtTerminal::beep() {
  write_out("\a");
}

void VtTerminal::read_input() {
  char buf[4096];
  while (true) {
    const ssize_t n = ::read(in_fd_, buf, sizeof buf);
    if (n > 0) {
      decoder_.feed(std::string_view(buf, static_cast<std::size_t>(n)), now_ms());
      if (static_cast<std::size_t>(n) < sizeof buf) return;
      continue;
    }
    if (n < 0 && errno == EINTR) continue;
    if (n < 0 && (errno == EAGAIN || errno == EWOULDBLOCK)) return;
    throw TerminalError("the terminal has gone away");
  }
}

std::optional<InputEvent> VtTerminal::next_event(std::int64_t now) {
  while (auto e = decoder_.next(now)) {
    if (!too_small()) return e;
    // Keys typed at the "too small" message would act on a screen nobody sees.
  }
  return std::nullopt;
}

std::optional<InputEvent> VtTerminal::read_event(int timeout_ms) {
  if (!started_) throw TerminalError("the terminal is stopped");
  const std::int64_t start = now_ms();
  while (true) {
    handle_signals();
    if (resize_pending_) {
      resize_pending_ = false;
      return InputEvent{InputEvent::Kind::Resize, 0, {}};
    }
    const std::int64_t now = now_ms();
    if (auto e = next_event(now)) return e;
    std::int64_t wait = -1;
    if (timeout_ms >= 0) {
      wait = start + timeout_ms - now;
      if (wait <= 0) return std::nullopt;
    }
    if (const auto d = decoder_.deadline()) {
      const std::int64_t until = std::max<std::int64_t>(*d - now, 0);
      wait = wait < 0 ? until : std::min(wait, until);
    }
    pollfd fds[2] = {{in_fd_, POLLIN, 0}, {g.wake_read, POLLIN, 0}};
    const int r = ::poll(fds, 2, static_cast<int>(std::min<std::int64_t>(wait, 1 << 30)));
    if (r < 0) {
      if (errno == EINTR) continue;
      throw TerminalError(std::string("cannot wait for the terminal: ") + std::strerror(errno));
    }
    if (fds[0].revents & (POLLIN | POLLHUP | POLLERR)) read_input();
  }
}

bool VtTerminal::event_waiting() {
  if (!started_) return false;
  handle_signals();
  // The terminal is asked at most every few milliseconds by the clock (which costs no system
  // call): a long run asks once a record, and a key needs no faster answer than that.
  const std::int64_t now = now_ms();
  if (now - last_input_poll_ >= kInputPollMs) {
    last_input_poll_ = now;
    pollfd fd{in_fd_, POLLIN, 0};
    if (::poll(&fd, 1, 0) > 0 && (fd.revents & (POLLIN | POLLHUP | POLLERR))) read_input();
  }
  if (too_small()) {
    next_event(now);  // drops what was typed
    return false;
  }
  return decoder_.has_event(now);
}

}  // namespace rostella
