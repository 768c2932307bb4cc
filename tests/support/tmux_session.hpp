// The tests' one tmux driver: runs a program of the build (rostella, rostella-keys) in a private
// tmux server at 80x25, the way a person at a terminal would: keys go in with send-keys, the
// screen comes back with capture-pane, the exit status and the files are there to check after.
// tmux and every program are started from an argv, never through a shell command line. The
// server is started with extended keys unless told otherwise, so Shift-Enter and Shift-Esc
// arrive as themselves.
#pragma once

#include <chrono>
#include <filesystem>
#include <functional>
#include <string>
#include <vector>

#include "support/run_program.hpp"
#include "support/temp_dir.hpp"

namespace rostella::testing {

// Runs a command without a shell; returns its exit status and what it printed on stdout and
// on stderr.
inline RunResult run(const std::vector<std::string>& argv) {
  return run_program(argv);
}

std::filesystem::path build_dir();                       // where rostella and rostella-init are
std::filesystem::path program(const std::string& name);  // build_dir() / name

// Creates the data files in dir with rostella-init (with the sample data when sample is true).
void init_data(const std::filesystem::path& dir, bool sample);

class TmuxSession {
 public:
  struct Options {
    int width = 80;
    int height = 25;
    bool extended_keys = true;
    std::string fake_time = "2027-03-05 10:00:00";  // the clock the program sees; empty: the real one
    // NAME=value set for the program after the defaults (TERM=xterm-256color LANG=C.UTF-8
    // LC_ALL=C.UTF-8), which they may override: LANG=de_DE.UTF-8, CUPS_SERVER=...
    std::vector<std::string> env = {};
  };

  // Starts argv (the program and its arguments) in dir, in a new private tmux server.
  TmuxSession(const std::filesystem::path& dir, const std::vector<std::string>& argv, Options options);
  TmuxSession(const std::filesystem::path& dir, const std::vector<std::string>& argv)
      : TmuxSession(dir, argv, Options()) {}
  ~TmuxSession();
  TmuxSession(const TmuxSession&) = delete;
  TmuxSession& operator=(const TmuxSession&) = delete;

  // tmux key names ("Enter", "Escape", "S-Enter", "F6", "Down", "C-s") or literal text (-l).
  void keys(const std::vector<std::string>& names);
  void key(const std::string& name) { keys({name}); }
  void type(const std::string& text);
  // A lone Escape: sent on its own and followed by a pause, so that it is not read as Alt-x.
  void escape();
  void hex(const std::vector<std::string>& bytes);
  void resize(int width, int height);

  // The screen, one string per row (UTF-8, trailing blanks kept to the pane width).
  std::vector<std::string> screen();
  std::string row(int r);  // 1-based
  std::string dump();
  // Waits until pred(screen) holds; false after the time-out. The screen is then in last().
  bool wait_for(const std::function<bool(const std::vector<std::string>&)>& pred,
                std::chrono::milliseconds timeout = std::chrono::milliseconds(5000));
  bool wait_for_text(const std::string& text,
                     std::chrono::milliseconds timeout = std::chrono::milliseconds(5000));
  // Waits until two captures 60 ms apart are the same.
  std::vector<std::string> settle(std::chrono::milliseconds timeout = std::chrono::milliseconds(3000));
  const std::vector<std::string>& last() const { return last_; }

  // Whether the program has ended within the time; its exit status then (-1 before).
  bool wait_exit(std::chrono::milliseconds timeout = std::chrono::milliseconds(5000));
  int exit_status();
  bool running() const;  // the program has not ended (yet)

  // A tmux format evaluated for the pane, e.g. "#{alternate_on}".
  std::string pane_format(const std::string& format);

  // The number of bells the program rang (counted by tmux's alert monitoring).
  int bells();

 private:
  std::vector<std::string> tmux(std::vector<std::string> args);
  RunResult tmux_run(std::vector<std::string> args);

  std::string socket_;
  std::filesystem::path status_file_;
  std::vector<std::string> last_;
};

// Code page 437's glyphs as the terminal shows them, for comparing rows.
std::string utf8_row(const std::vector<std::string>& screen, int r);

}  // namespace rostella::testing
