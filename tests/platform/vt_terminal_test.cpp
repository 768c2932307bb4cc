// The real terminal, run on a pseudo-terminal: the test holds the master side, reads what the
// terminal wrote through a small VT screen model, and types into it. The exit paths that end the
// process (signals, crashes) run in a child process.
#include "platform/vt_terminal.hpp"

#include <fcntl.h>
#include <gtest/gtest.h>
#include <poll.h>
#include <signal.h>
#include <sys/ioctl.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <termios.h>
#include <unistd.h>

#include <chrono>
#include <cstdlib>
#include <functional>
#include <string>
#include <thread>
#include <vector>

#include "platform/cp437.hpp"

namespace rostella {
namespace {

// What a VT terminal would show after the bytes: enough of the protocol for what the program
// sends (cursor moves, erase, SGR colours, private modes, UTF-8 text, BEL).
class VtModel {
 public:
  struct Px {
    char32_t ch = ' ';
    int fg = 39;
    int bg = 49;
    bool blink = false;
    std::int32_t fg_rgb = -1;  // a direct colour (38;2;r;g;b), -1: none
    std::int32_t bg_rgb = -1;
  };

  VtModel(int rows = 25, int cols = 80)
      : rows_(rows), cols_(cols), cells_(static_cast<std::size_t>(rows * cols)) {}

  void feed(std::string_view bytes) {
    pending_ += bytes;
    std::size_t i = 0;
    while (i < pending_.size()) {
      const std::size_t used = step(i);
      if (used == 0) break;  // incomplete: wait for more
      i += used;
    }
    pending_.erase(0, i);
  }

  const Px& at(int r, int c) const { return cells_[static_cast<std::size_t>((r - 1) * cols_ + (c - 1))]; }
  std::string row_text(int r) const {
    std::string s;
    for (int c = 1; c <= cols_; ++c) append_utf8(s, at(r, c).ch);
    return s;
  }
  std::string all_text() const {
    std::string s;
    for (int r = 1; r <= rows_; ++r) s += row_text(r) + "\n";
    return s;
  }
  bool alt_screen = false;
  bool cursor_visible = true;
  bool autowrap = true;
  int row = 1, col = 1;
  int bells = 0;
  int printed = 0;  // characters written since the last reset_counts()
  void reset_counts() { printed = 0; }

 private:
  std::size_t step(std::size_t i) {
    const auto b = static_cast<unsigned char>(pending_[i]);
    if (b == 0x1b) {
      if (i + 1 >= pending_.size()) return 0;
      if (pending_[i + 1] != '[') return 2;
      std::size_t j = i + 2;
      while (j < pending_.size() && static_cast<unsigned char>(pending_[j]) >= 0x20 &&
             static_cast<unsigned char>(pending_[j]) <= 0x3f)
        ++j;
      if (j >= pending_.size()) return 0;
      csi(pending_.substr(i + 2, j - i - 2), pending_[j]);
      return j - i + 1;
    }
    if (b == 0x07) {
      ++bells;
      return 1;
    }
    if (b < 0x20) return 1;
    std::size_t pos = i;
    const std::size_t len = b < 0x80 ? 1 : b < 0xe0 ? 2 : b < 0xf0 ? 3 : 4;
    if (i + len > pending_.size()) return 0;
    const auto cp = decode_utf8(pending_, pos);
    put(cp.value_or(U'?'));
    return pos - i;
  }

  void put(char32_t ch) {
    ++printed;
    if (row >= 1 && row <= rows_ && col >= 1 && col <= cols_) {
      Px& p = cells_[static_cast<std::size_t>((row - 1) * cols_ + (col - 1))];
      p = Px{ch, fg_, bg_, blink_, fg_rgb_, bg_rgb_};
    }
    if (col < cols_) ++col;
  }

  static std::vector<int> numbers(std::string_view s) {
    std::vector<int> v;
    int cur = -1;
    for (char c : s) {
      if (c >= '0' && c <= '9') {
        cur = (cur < 0 ? 0 : cur * 10) + (c - '0');
      } else if (c == ';') {
        v.push_back(cur);
        cur = -1;
      }
    }
    v.push_back(cur);
    return v;
  }

  void csi(const std::string& params, char final) {
    const bool priv = !params.empty() && (params[0] == '?' || params[0] == '>' || params[0] == '<');
    const std::vector<int> n = numbers(priv ? params.substr(1) : params);
    if (params.rfind("?", 0) == 0 && (final == 'h' || final == 'l')) {
      for (int mode : n) {
        if (mode == 1049) alt_screen = final == 'h';
        if (mode == 25) cursor_visible = final == 'h';
        if (mode == 7) autowrap = final == 'h';
      }
      return;
    }
    if (priv) return;
    if (final == 'H') {
      row = n.size() > 0 && n[0] > 0 ? n[0] : 1;
      col = n.size() > 1 && n[1] > 0 ? n[1] : 1;
    } else if (final == 'J' && n[0] == 2) {
      for (auto& p : cells_) p = Px{' ', fg_, bg_, blink_};
    } else if (final == 'm') {
      for (std::size_t k = 0; k < n.size(); ++k) {
        const int v = n[k];
        if ((v == 38 || v == 48) && k + 4 < n.size() && n[k + 1] == 2) {
          (v == 38 ? fg_rgb_ : bg_rgb_) = n[k + 2] << 16 | n[k + 3] << 8 | n[k + 4];
          k += 4;
        } else if (v <= 0) {
          fg_ = 39;
          bg_ = 49;
          fg_rgb_ = bg_rgb_ = -1;
          blink_ = false;
        } else if (v == 5) {
          blink_ = true;
        } else if ((v >= 30 && v <= 37) || (v >= 90 && v <= 97)) {
          fg_ = v;
        } else if (v >= 40 && v <= 47) {
          bg_ = v;
        }
      }
    }
  }

  int rows_, cols_;
  std::vector<Px> cells_;
  std::string pending_;
  int fg_ = 39, bg_ = 49;
  std::int32_t fg_rgb_ = -1, bg_rgb_ = -1;
  bool blink_ = false;
};

// The SGR colour numbers a PC colour must come out as: the PC orders its eight colours black,
// blue, green, cyan, red, magenta, brown, grey; ANSI orders them black, red, green, yellow,
// blue, magenta, cyan, white.
int expected_fg(Attr a) {
  static const int ansi[8] = {0, 4, 2, 6, 1, 5, 3, 7};
  return ((a & 8) ? 90 : 30) + ansi[a & 7];
}
int expected_bg(Attr a) {
  static const int ansi[8] = {0, 4, 2, 6, 1, 5, 3, 7};
  return 40 + ansi[(a >> 4) & 7];
}

void expect_shows(const VtModel& m, const CellGrid& g) {
  int wrong = 0;
  for (int r = 1; r <= g.rows(); ++r) {
    for (int c = 1; c <= g.cols(); ++c) {
      const Cell& want = g.at(r, c);
      const VtModel::Px& got = m.at(r, c);
      char32_t ch = cp437_to_unicode(want.ch);
      if (ch < 0x20) ch = ' ';
      if (got.ch != ch || got.fg != expected_fg(want.attr) || got.bg != expected_bg(want.attr) ||
          got.blink != ((want.attr & 0x80) != 0)) {
        if (++wrong <= 5)
          ADD_FAILURE() << "cell " << r << "," << c << ": U+" << std::hex << static_cast<int>(got.ch)
                        << " fg " << std::dec << got.fg << " bg " << got.bg << " blink " << got.blink
                        << ", want U+" << std::hex << static_cast<int>(ch) << std::dec << " attr "
                        << static_cast<int>(want.attr);
      }
    }
  }
  EXPECT_EQ(wrong, 0) << m.all_text();
}

class Pty {
 public:
  Pty(int rows = 25, int cols = 80) {
    master = ::posix_openpt(O_RDWR | O_NOCTTY);
    if (master < 0 || ::grantpt(master) != 0 || ::unlockpt(master) != 0) throw std::runtime_error("no pty");
    path = ::ptsname(master);
    slave = ::open(path.c_str(), O_RDWR | O_NOCTTY);
    ::fcntl(master, F_SETFL, ::fcntl(master, F_GETFL) | O_NONBLOCK);
    resize(rows, cols);
  }
  ~Pty() {
    ::close(slave);
    ::close(master);
  }
  void resize(int rows, int cols) {
    winsize ws{};
    ws.ws_row = static_cast<unsigned short>(rows);
    ws.ws_col = static_cast<unsigned short>(cols);
    ::ioctl(master, TIOCSWINSZ, &ws);
  }
  termios modes() const {
    termios t{};
    ::tcgetattr(slave, &t);
    return t;
  }
  void type(std::string_view bytes) {
    ASSERT_EQ(::write(master, bytes.data(), bytes.size()), static_cast<ssize_t>(bytes.size()));
  }
  // Everything written to the terminal so far, waiting until `done` holds or the time runs out.
  std::string read_until(const std::function<bool(const std::string&)>& done, int timeout_ms = 2000) {
    const auto end = std::chrono::steady_clock::now() + std::chrono::milliseconds(timeout_ms);
    while (!done(out) && std::chrono::steady_clock::now() < end) {
      pollfd p{master, POLLIN, 0};
      if (::poll(&p, 1, 10) > 0) {
        char buf[4096];
        const ssize_t n = ::read(master, buf, sizeof buf);
        if (n > 0) out.append(buf, static_cast<std::size_t>(n));
      }
    }
    return out;
  }
  std::string drain() {
    read_until([](const std::string&) { return false; }, 50);
    std::string s = std::move(out);
    out.clear();
    return s;
  }

  int master = -1;
  int slave = -1;
  std::string path;
  std::string out;
};

bool is_raw(const termios& t) {
  return !(t.c_lflag & (ICANON | ECHO | ISIG | IEXTEN)) && !(t.c_iflag & (IXON | ICRNL));
}
bool same_modes(const termios& a, const termios& b) {
  return a.c_iflag == b.c_iflag && a.c_oflag == b.c_oflag && a.c_lflag == b.c_lflag && a.c_cflag == b.c_cflag;
}

// A screen with something of every kind on it: a double frame, colours, a blinking cell and
// the bottom-right cell, which must not scroll the screen.
CellGrid sample_screen() {
  CellGrid g;
  for (int r = 1; r <= 25; ++r)
    for (int c = 1; c <= 80; ++c) g.at(r, c) = Cell{' ', 0x17};
  g.at(1, 1) = Cell{0xC9, 0x17};
  for (int c = 2; c < 80; ++c) g.at(1, c) = Cell{0xCD, 0x17};
  g.at(1, 80) = Cell{0xBB, 0x17};
  const std::string name = "Name: M\x81ller";
  for (std::size_t i = 0; i < name.size(); ++i)
    g.at(3, 3 + static_cast<int>(i)) = Cell{static_cast<std::uint8_t>(name[i]), 0x70};
  g.at(5, 10) = Cell{'!', 0x8E};  // blinking yellow on black
  g.at(6, 10) = Cell{0xB0, 0x4F};
  g.at(25, 80) = Cell{'X', 0x1E};
  return g;
}

std::size_t find_or_npos(const std::string& s, std::string_view what) {
  return s.find(what);
}

TEST(VtTerminal, StartTakesRawModeAndTheAlternateScreenAndStopGivesThemBack) {
  Pty pty;
  const termios before = pty.modes();
  VtTerminal t(pty.path);
  EXPECT_TRUE(is_raw(pty.modes()));
  const std::string on = pty.drain();
  const std::size_t alt = find_or_npos(on, "\x1b[?1049h");
  ASSERT_NE(alt, std::string::npos);
  EXPECT_GT(find_or_npos(on, "\x1b[>1u"), alt) << "kitty flags are pushed on the alternate screen";
  for (std::string_view mode : {"\x1b[>4;2m", "\x1b[?2004h", "\x1b[?7l"})
    EXPECT_NE(find_or_npos(on, mode), std::string::npos) << testing::PrintToString(std::string(mode));

  t.stop();
  EXPECT_TRUE(same_modes(pty.modes(), before));
  const std::string off = pty.drain();
  const std::size_t leave = find_or_npos(off, "\x1b[?1049l");
  ASSERT_NE(leave, std::string::npos);
  EXPECT_LT(find_or_npos(off, "\x1b[<u"), leave) << "kitty flags are popped before leaving";
  for (std::string_view mode : {"\x1b[>4m", "\x1b[?2004l", "\x1b[?7h", "\x1b[?25h"})
    EXPECT_NE(find_or_npos(off, mode), std::string::npos) << testing::PrintToString(std::string(mode));
  t.stop();  // a second stop is harmless
  EXPECT_TRUE(pty.drain().empty());
}

TEST(VtTerminal, ShowsPcCellsAsColouredUnicodeAndSendsOnlyChanges) {
  Pty pty;
  VtTerminal t(pty.path);
  VtModel m;
  CellGrid g = sample_screen();
  t.present(g, CursorState{});
  m.feed(pty.drain());
  EXPECT_TRUE(m.alt_screen);
  EXPECT_FALSE(m.autowrap);
  expect_shows(m, g);
  EXPECT_EQ(m.row_text(1).substr(0, 6), "\u2554\u2550");  // the frame as box drawing

  // Three cells change, two of them close together: only they (and the one between) are sent.
  g.at(10, 20) = Cell{'a', 0x07};
  g.at(10, 22) = Cell{'b', 0x07};
  g.at(24, 70) = Cell{'c', 0x70};
  m.reset_counts();
  t.present(g, CursorState{});
  m.feed(pty.drain());
  expect_shows(m, g);
  EXPECT_LE(m.printed, 4);

  // An unchanged screen sends nothing at all: long runs present it at every poll for Esc.
  t.present(g, CursorState{});
  EXPECT_EQ(pty.drain(), "");
}

// Where the terminal takes 24-bit colour, the sixteen colours of the attribute byte are sent
// as the PC's own (the CGA/VGA text palette), whatever the terminal's palette makes of the
// indexed ones; the blink bit stays SGR 5.
TEST(VtTerminal, DirectColourSendsThePcPalette) {
  static const std::int32_t pc[16] = {0x000000, 0x0000AA, 0x00AA00, 0x00AAAA, 0xAA0000, 0xAA00AA,
                                      0xAA5500, 0xAAAAAA, 0x555555, 0x5555FF, 0x55FF55, 0x55FFFF,
                                      0xFF5555, 0xFF55FF, 0xFFFF55, 0xFFFFFF};
  Pty pty;
  VtTerminal t(pty.path, {.colours = ColourDepth::Direct});
  CellGrid g;
  for (int a = 0; a < 256; ++a) g.at(1 + a / 16, 1 + a % 16) = Cell{'x', static_cast<Attr>(a)};
  t.present(g, CursorState{});
  VtModel m;
  m.feed(pty.drain());
  int wrong = 0;
  for (int a = 0; a < 256; ++a) {
    const VtModel::Px& got = m.at(1 + a / 16, 1 + a % 16);
    if (got.fg_rgb != pc[a & 0x0F] || got.bg_rgb != pc[(a >> 4) & 0x07] || got.blink != ((a & 0x80) != 0))
      if (++wrong <= 5)
        ADD_FAILURE() << "attr " << std::hex << a << ": fg " << got.fg_rgb << " bg " << got.bg_rgb
                      << " blink " << got.blink;
  }
  EXPECT_EQ(wrong, 0);
}

TEST(VtTerminal, TraitsFromTheEnvironment) {
  struct Case {
    const char* colorterm;
    const char* xterm_version;
    ColourDepth colours;
    bool keypad;
  };
  for (const Case& c :
       {Case{"truecolor", nullptr, ColourDepth::Direct, false},
        Case{"24bit", "XTerm(379)", ColourDepth::Direct, true},
        Case{nullptr, nullptr, ColourDepth::Indexed, false}, Case{"", "", ColourDepth::Indexed, false},
        Case{"256color", "XTerm(379)", ColourDepth::Indexed, true},
        Case{"truecolour", nullptr, ColourDepth::Indexed, false}}) {
    const TerminalTraits t = terminal_traits_from(c.colorterm, c.xterm_version);
    EXPECT_EQ(t.colours, c.colours) << (c.colorterm ? c.colorterm : "(unset)");
    EXPECT_EQ(t.application_keypad, c.keypad) << (c.xterm_version ? c.xterm_version : "(unset)");
  }
}

// In xterm the keypad goes into application mode while the program runs, and back after.
TEST(VtTerminal, TheKeypadModeIsTakenAndGivenBack) {
  Pty pty;
  {
    VtTerminal t(pty.path);
    EXPECT_EQ(pty.drain().find("\x1b="), std::string::npos) << "not asked for: not sent";
  }
  pty.drain();
  VtTerminal t(pty.path, {.application_keypad = true});
  const std::string on = pty.drain();
  EXPECT_GT(find_or_npos(on, "\x1b="), find_or_npos(on, "\x1b[?1049h"));
  t.stop();
  const std::string off = pty.drain();
  const std::size_t normal = find_or_npos(off, "\x1b>");
  ASSERT_NE(normal, std::string::npos);
  EXPECT_LT(normal, find_or_npos(off, "\x1b[?1049l"));
}

TEST(VtTerminal, PlacesHidesAndShowsTheCursorAndBeeps) {
  Pty pty;
  VtTerminal t(pty.path);
  VtModel m;
  const CellGrid g = sample_screen();
  t.present(g, CursorState{3, 7, true});
  m.feed(pty.drain());
  EXPECT_TRUE(m.cursor_visible);
  EXPECT_EQ(m.row, 3);
  EXPECT_EQ(m.col, 7);
  t.present(g, CursorState{3, 7, true});
  EXPECT_EQ(pty.drain(), "") << "the cursor is there already";
  t.present(g, CursorState{3, 8, true});
  m.feed(pty.drain());
  EXPECT_EQ(m.col, 8);
  EXPECT_TRUE(m.cursor_visible);
  t.present(g, CursorState{3, 7, false});
  m.feed(pty.drain());
  EXPECT_FALSE(m.cursor_visible);
  t.beep();
  m.feed(pty.drain());
  EXPECT_EQ(m.bells, 1);
}

TEST(VtTerminal, ReadsKeysThroughTheDecoder) {
  Pty pty;
  VtTerminal t(pty.path);
  EXPECT_FALSE(t.event_waiting());
  EXPECT_FALSE(t.read_event(20));

  pty.type(
      "\x1b[13;2u\x13"
      "a");
  for (KeyCode want : {key::ShiftEnter, key::ShiftEnter, KeyCode{'a'}}) {
    const auto e = t.read_event(2000);
    ASSERT_TRUE(e);
    EXPECT_EQ(e->key, want);
  }
  pty.type("\x1b");  // a lone Esc comes out once its time-out has passed
  const auto esc = t.read_event(2000);
  ASSERT_TRUE(esc);
  EXPECT_EQ(esc->key, key::Esc);

  pty.type("\x1b[200~two\nlines\x1b[201~");
  const auto paste = t.read_event(2000);
  ASSERT_TRUE(paste);
  EXPECT_EQ(paste->kind, InputEvent::Kind::Paste);
  EXPECT_EQ(paste->text, "two\nlines");

  pty.type("q");
  bool waiting = false;
  for (int i = 0; i < 200 && !waiting; ++i) {
    waiting = t.event_waiting();
    if (!waiting) std::this_thread::sleep_for(std::chrono::milliseconds(5));
  }
  ASSERT_TRUE(waiting);
  EXPECT_EQ(t.read_event(0)->key, 'q');
}

TEST(VtTerminal, BelowTheMinimumSizeItAsksForMoreAndRedrawsWhenThereIs) {
  Pty pty;
  VtTerminal t(pty.path);
  const CellGrid g = sample_screen();
  t.present(g, CursorState{});
  pty.drain();

  pty.resize(20, 60);
  ::raise(SIGWINCH);
  auto e = t.read_event(0);
  ASSERT_TRUE(e);
  EXPECT_EQ(e->kind, InputEvent::Kind::Resize);
  EXPECT_TRUE(t.too_small());
  VtModel small(20, 60);
  small.feed(pty.drain());
  EXPECT_NE(small.all_text().find("80 x 25"), std::string::npos) << small.all_text();
  EXPECT_NE(small.all_text().find("60 x 20"), std::string::npos) << small.all_text();

  pty.type("x");  // nobody can see the screen this key would act on
  EXPECT_FALSE(t.read_event(100));
  t.present(g, CursorState{});  // the program may go on drawing meanwhile
  EXPECT_EQ(pty.drain().find("\u2554"), std::string::npos);

  pty.resize(30, 100);
  ::raise(SIGWINCH);
  e = t.read_event(0);
  ASSERT_TRUE(e);
  EXPECT_EQ(e->kind, InputEvent::Kind::Resize);
  VtModel big(30, 100);
  big.feed(pty.drain());
  expect_shows(big, g);
}

TEST(VtTerminal, MessageAfterStopIsWrittenOnTheNormalScreen) {
  Pty pty;
  VtTerminal t(pty.path);
  pty.drain();
  t.stop("NAMES  File not found \x81");
  const std::string out = pty.drain();
  const std::size_t leave = out.find("\x1b[?1049l");
  ASSERT_NE(leave, std::string::npos);
  EXPECT_NE(out.find("NAMES  File not found \u00fc", leave), std::string::npos);
}

TEST(VtTerminal, RefusesWhatIsNotATerminalAndASecondOwner) {
  EXPECT_THROW(VtTerminal("/dev/null"), TerminalError);
  EXPECT_THROW(VtTerminal("/nonexistent/tty"), TerminalError);
  Pty pty;
  VtTerminal t(pty.path);
  EXPECT_THROW(VtTerminal second(pty.path), TerminalError);
}

// ---- Exit paths that end the process: run the terminal in a child. ----

struct Child {
  pid_t pid = -1;
  int ready_fd = -1;
};

// The child takes the terminal, shows the sample screen, says it is ready, then runs `then`
// (or waits for keys for ever).
Child start_child(const Pty& pty, const std::function<void()>& then) {
  int ready[2];
  if (::pipe(ready) != 0) throw std::runtime_error("pipe");
  const pid_t pid = ::fork();
  if (pid == 0) {
    ::setpgid(0, 0);  // a process group of its own, so that SIGTSTP really stops it
    rlimit no_core{0, 0};
    ::setrlimit(RLIMIT_CORE, &no_core);
    ::close(ready[0]);
    try {
      VtTerminal t(pty.path);
      t.present(sample_screen(), CursorState{});
      const char c = 1;
      if (::write(ready[1], &c, 1) != 1) ::_exit(2);
      if (then) then();
      while (true) t.read_event(-1);
    } catch (const TerminalSignal& s) {
      s.raise_again();  // SIGINT, SIGTERM, SIGHUP: the way out the program takes, then the signal
    } catch (...) {
      ::_exit(3);
    }
  }
  ::close(ready[1]);
  return Child{pid, ready[0]};
}

bool wait_ready(const Child& c) {
  pollfd p{c.ready_fd, POLLIN, 0};
  char b;
  return ::poll(&p, 1, 5000) > 0 && ::read(c.ready_fd, &b, 1) == 1;
}

// A crash goes on to the handler that was there before ours; under a sanitizer that is the
// sanitizer's, which reports and exits instead of dying by the signal.
#if defined(__SANITIZE_ADDRESS__)
constexpr bool kSanitized = true;
#elif defined(__has_feature)
#if __has_feature(address_sanitizer)
constexpr bool kSanitized = true;
#else
constexpr bool kSanitized = false;
#endif
#else
constexpr bool kSanitized = false;
#endif

// The signal that ended the child, or minus its exit status.
int wait_for_signal_death(pid_t pid, Pty& pty) {
  int status = 0;
  for (int i = 0; i < 500; ++i) {
    pty.read_until([](const std::string&) { return false; }, 10);  // keep the terminal drained
    if (::waitpid(pid, &status, WNOHANG) == pid)
      return WIFSIGNALED(status) ? WTERMSIG(status) : -WEXITSTATUS(status);
  }
  ::kill(pid, SIGKILL);
  ::waitpid(pid, &status, 0);
  return 0;
}

TEST(VtTerminal, EveryWayOutRestoresTheTerminal) {
  struct Way {
    const char* name;
    int sig;
    bool from_outside;
    std::function<void()> crash;
  };
  const std::vector<Way> ways = {
      {"SIGINT", SIGINT, true, nullptr},
      {"SIGTERM", SIGTERM, true, nullptr},
      {"SIGHUP", SIGHUP, true, nullptr},
      {"segmentation fault", SIGSEGV, false, [] { ::raise(SIGSEGV); }},
      {"abort", SIGABRT, false, [] { std::abort(); }},
      {"floating point exception", SIGFPE, false, [] { ::raise(SIGFPE); }},
      {"bus error", SIGBUS, false, [] { ::raise(SIGBUS); }},
  };
  for (const auto& way : ways) {
    SCOPED_TRACE(way.name);
    Pty pty;
    const termios before = pty.modes();
    const Child child = start_child(pty, way.crash);
    ASSERT_TRUE(wait_ready(child));
    if (way.from_outside) ::kill(child.pid, way.sig);
    const int death = wait_for_signal_death(child.pid, pty);
    if (kSanitized && !way.from_outside) {
      EXPECT_TRUE(death == way.sig || death < 0)
          << death << ": the sanitizer reports the crash and exits non-zero";
    } else {
      EXPECT_EQ(death, way.sig);
    }
    ::close(child.ready_fd);
    EXPECT_TRUE(same_modes(pty.modes(), before));
    VtModel m;
    m.feed(pty.drain());
    EXPECT_FALSE(m.alt_screen);
    EXPECT_TRUE(m.cursor_visible);
    EXPECT_TRUE(m.autowrap);
  }
}

TEST(VtTerminal, StopGivesTheTerminalBackAndContinueTakesItAgain) {
  Pty pty;
  const termios before = pty.modes();
  const Child child = start_child(pty, nullptr);
  ASSERT_TRUE(wait_ready(child));
  VtModel m;
  m.feed(pty.drain());

  ::kill(child.pid, SIGTSTP);
  int status = 0;
  ASSERT_EQ(::waitpid(child.pid, &status, WUNTRACED), child.pid);
  ASSERT_TRUE(WIFSTOPPED(status));
  EXPECT_TRUE(same_modes(pty.modes(), before));
  m.feed(pty.drain());
  EXPECT_FALSE(m.alt_screen);

  ::kill(child.pid, SIGCONT);
  for (int i = 0; i < 200 && !is_raw(pty.modes()); ++i)
    std::this_thread::sleep_for(std::chrono::milliseconds(10));
  EXPECT_TRUE(is_raw(pty.modes()));
  // Back on the alternate screen, which is drawn again in full.
  const std::string redrawn =
      pty.read_until([](const std::string& s) { return s.find("\x1b[?2026l") != std::string::npos; });
  m.feed(redrawn);
  EXPECT_TRUE(m.alt_screen);
  expect_shows(m, sample_screen());

  ::kill(child.pid, SIGTERM);
  EXPECT_EQ(wait_for_signal_death(child.pid, pty), SIGTERM);
  ::close(child.ready_fd);
  EXPECT_TRUE(same_modes(pty.modes(), before));
}

}  // namespace
}  // namespace rostella
