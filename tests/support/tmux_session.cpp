/*
 * Runs a program in a tmux server of its own and lets a test type at it and read its screen. The
 * constructor sets up the server and starts the program under a small shell script, and the
 * destructor kills the server. Input and captures go through tmux_run, which names the session's
 * own socket. The waiting methods poll screen(), which also refreshes last_. The end of the
 * program is learned from the status file that the script writes, so wait_exit must succeed before
 * exit_status means anything.
 */
#include "support/tmux_session.hpp"

#include <unistd.h>

#include <atomic>
#include <cstdlib>
#include <fstream>
#include <sstream>
#include <stdexcept>
#include <thread>

namespace rostella::testing {
namespace fs = std::filesystem;
using namespace std::chrono_literals;

fs::path build_dir() {
  return fs::path(ROSTELLA_BINARY_DIR);
}
fs::path program(const std::string& name) {
  return build_dir() / name;
}

// Throws with the tool's own output, so a test stops here and does not go on without its data
// files.
void init_data(const fs::path& dir, bool sample) {
  std::vector<std::string> argv{program("rostella-init").string()};
  if (sample) argv.push_back("--sample");
  argv.push_back(dir.string());
  const RunResult r = run(argv);
  if (r.status != 0) throw std::runtime_error("rostella-init failed: " + r.out);
}

namespace {

// The pid keeps test processes apart and the atomic counter keeps sessions of one process apart,
// also when threads start them together.
std::string unique_socket() {
  static std::atomic<int> counter{0};
  return "rostella-e2e-" + std::to_string(getpid()) + "-" + std::to_string(counter++);
}

// libfaketime as Debian installs it (multiarch folder), found by the path the faketime package uses.
std::string faketime_library() {
  // The first folder that holds the library wins.
  for (const char* dir : {"/usr/lib/x86_64-linux-gnu/faketime", "/usr/lib/aarch64-linux-gnu/faketime",
                          "/usr/lib/faketime", "/usr/local/lib/faketime"}) {
    const fs::path lib = fs::path(dir) / "libfaketime.so.1";
    if (fs::exists(lib)) return lib.string();
  }
  throw std::runtime_error("libfaketime.so.1 not found (the faketime package installs it)");
}

// Blank lines are kept, but the newline at the very end adds no extra row: "a\n\nb\n" gives three
// lines.
std::vector<std::string> split_lines(const std::string& s) {
  std::vector<std::string> lines;
  std::istringstream in(s);
  std::string line;
  while (std::getline(in, line)) lines.push_back(line);
  return lines;
}

}  // namespace

TmuxSession::TmuxSession(const fs::path& dir, const std::vector<std::string>& argv, Options options)
    : socket_(unique_socket()), status_file_(dir / ".e2e-exit-status") {
  // The file's existence means that the program has ended, so one left by an earlier session in
  // the same folder must go before the start.
  fs::remove(status_file_);
  std::vector<std::string> env{"TERM=xterm-256color", "LANG=C.UTF-8", "LC_ALL=C.UTF-8"};
  // The @ lets the faked clock start at the given time and run on from there; the monotonic clock
  // stays real.
  if (!options.fake_time.empty()) {
    // libfaketime is preloaded by hand: the faketime wrapper names a semaphore after its pid,
    // and a stale one left by an earlier, killed run with the same pid makes it refuse to start.
    // A sanitizer build must then not insist on coming first.
    env.insert(env.end(), {"LD_PRELOAD=" + faketime_library(), "FAKETIME=@" + options.fake_time,
                           "FAKETIME_DONT_FAKE_MONOTONIC=1", "ASAN_OPTIONS=verify_asan_link_order=0"});
  }
  // env applies assignments in order, so the test's variables must come after the defaults to
  // override them.
  env.insert(env.end(), options.env.begin(), options.env.end());
  // A fixed script runs the program from its arguments (the folder, the status file, then env
  // with the variables and the program's argv), writes its exit status, and stays, so that the
  // pane (what the program left on the normal screen, and the terminal's modes) can still be
  // read. Nothing of the arguments is ever read as shell text.
  // clang-format off
  std::vector<std::string> command{
      "sh", "-c", "s=$2; cd \"$1\" || { echo 127 > \"$s\"; exit; }; shift 2; \"$@\"; echo $? > \"$s\"; exec sleep 600",
      "sh", dir.string(), status_file_.string(), "env"};
  // clang-format on
  command.insert(command.end(), env.begin(), env.end());
  // env takes the first word that is not NAME=value as the program, so argv has to follow all
  // variables.
  command.insert(command.end(), argv.begin(), argv.end());
  // One tmux call carries several commands, parted by ";" arguments of their own. The options and
  // the bell hook come before new-session so that they already hold when the program starts. The
  // configuration file is /dev/null, which keeps a user's own settings out.
  std::vector<std::string> args{"-f", "/dev/null", "start-server", ";"};
  if (options.extended_keys) args.insert(args.end(), {"set", "-s", "extended-keys", "always", ";"});
  // clang-format off
  args.insert(args.end(), {"set", "-g", "remain-on-exit", "on", ";",
                           "set", "-g", "status", "off", ";",
                           "set", "-g", "escape-time", "10", ";",
                           "set", "-g", "monitor-bell", "on", ";",
                           "set", "-g", "bell-action", "any", ";",
                           "set", "-g", "@bells", "0", ";",
                           "set-hook", "-g", "alert-bell", "set -gF @bells '#{e|+:#{@bells},1}'", ";",
                           "new-session", "-d", "-x", std::to_string(options.width), "-y",
                           std::to_string(options.height)});
  // clang-format on
  args.insert(args.end(), command.begin(), command.end());
  const RunResult r = tmux_run(args);
  // Success here only means that the session exists. A program that could not be started shows up
  // later as its exit status.
  if (r.status != 0) throw std::runtime_error("tmux did not start: " + r.out);
}

// Ends the shell that still sleeps in the pane too; the result is ignored.
TmuxSession::~TmuxSession() {
  tmux_run({"kill-server"});
}

RunResult TmuxSession::tmux_run(std::vector<std::string> args) {
  args.insert(args.begin(), {"tmux", "-L", socket_});
  return run(args);
}

// Drops the exit status, so callers must cope with an empty list.
std::vector<std::string> TmuxSession::tmux(std::vector<std::string> args) {
  return split_lines(tmux_run(std::move(args)).out);
}

void TmuxSession::keys(const std::vector<std::string>& names) {
  std::vector<std::string> args{"send-keys", "-t", "0"};
  args.insert(args.end(), names.begin(), names.end());
  tmux_run(args);
}

// With -l tmux looks up no key names: "Enter" is typed as five letters.
void TmuxSession::type(const std::string& text) {
  tmux_run({"send-keys", "-t", "0", "-l", text});
}

// The first pause parts the Escape from keys sent just before, the second from whatever the test
// sends next.
void TmuxSession::escape() {
  std::this_thread::sleep_for(80ms);
  tmux_run({"send-keys", "-t", "0", "Escape"});
  std::this_thread::sleep_for(150ms);
}

// Each entry is one hexadecimal value such as "1b", for sequences that have no key name.
void TmuxSession::hex(const std::vector<std::string>& bytes) {
  std::vector<std::string> args{"send-keys", "-t", "0", "-H"};
  args.insert(args.end(), bytes.begin(), bytes.end());
  tmux_run(args);
}

// Does not wait for the program to redraw; follow it with wait_for or settle.
void TmuxSession::resize(int width, int height) {
  tmux_run({"resize-window", "-t", "0", "-x", std::to_string(width), "-y", std::to_string(height)});
}

std::vector<std::string> TmuxSession::screen() {
  last_ = tmux({"capture-pane", "-p", "-N", "-t", "0"});
  return last_;
}

// Takes a new capture at each call; a row outside the screen gives an empty string.
std::string TmuxSession::row(int r) {
  const auto s = screen();
  return r >= 1 && r <= static_cast<int>(s.size()) ? s[static_cast<size_t>(r - 1)] : std::string();
}

std::string TmuxSession::dump() {
  std::string out;
  int n = 1;
  for (const auto& line : screen()) {
    out += (n < 10 ? " " : "") + std::to_string(n) + "|" + line + "\n";
    ++n;
  }
  return out;
}

bool TmuxSession::wait_for(const std::function<bool(const std::vector<std::string>&)>& pred,
                           std::chrono::milliseconds timeout) {
  const auto end = std::chrono::steady_clock::now() + timeout;
  while (true) {
    // The test comes before the deadline check, so even a zero time-out looks at the screen once.
    if (pred(screen())) return true;
    if (std::chrono::steady_clock::now() > end) return false;
    std::this_thread::sleep_for(20ms);
  }
}

bool TmuxSession::wait_for_text(const std::string& text, std::chrono::milliseconds timeout) {
  return wait_for(
      [&](const std::vector<std::string>& s) {
        // Rows are searched one by one, so text that wraps onto the next row is not found.
        for (const auto& line : s)
          if (line.find(text) != std::string::npos) return true;
        return false;
      },
      timeout);
}

// A time-out is not reported: the latest capture is returned either way. A screen that has not
// begun to change also counts as settled, so wait for an expected text first.
std::vector<std::string> TmuxSession::settle(std::chrono::milliseconds timeout) {
  const auto end = std::chrono::steady_clock::now() + timeout;
  auto before = screen();
  while (std::chrono::steady_clock::now() < end) {
    std::this_thread::sleep_for(60ms);
    auto now = screen();
    if (now == before) break;
    before = std::move(now);
  }
  return last_;
}

bool TmuxSession::wait_exit(std::chrono::milliseconds timeout) {
  const auto end = std::chrono::steady_clock::now() + timeout;
  while (std::chrono::steady_clock::now() < end) {
    // The shell creates the file before echo writes into it, so an empty file is not yet an exit
    // status.
    if (fs::exists(status_file_) && fs::file_size(status_file_) > 0) {
      // Leaves the program's final screen in last().
      screen();
      return true;
    }
    std::this_thread::sleep_for(20ms);
  }
  return false;
}

int TmuxSession::exit_status() {
  std::ifstream in(status_file_);
  // Stays -1 while the file is missing or still empty.
  int status = -1;
  in >> status;
  return status;
}

// Goes by the status file and not by the process; an error while looking counts as still running.
bool TmuxSession::running() const {
  std::error_code ec;
  return !fs::exists(status_file_, ec);
}

std::string TmuxSession::pane_format(const std::string& format) {
  const auto lines = tmux({"display-message", "-p", "-t", "0", format});
  return lines.empty() ? std::string() : lines[0];
}

int TmuxSession::bells() {
  // Counted by the alert-bell hook installed when the server started.
  const auto lines = tmux({"show-options", "-gqv", "@bells"});
  // std::stoi throws on an empty string, so no answer is taken as no bells.
  return lines.empty() || lines[0].empty() ? 0 : std::stoi(lines[0]);
}

}  // namespace rostella::testing
