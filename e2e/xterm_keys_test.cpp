// The keys as xterm itself sends them: the real rostella in an xterm on a virtual X server
// (Xvfb), typed into through the X test extension (xdotool), the way a person's key presses
// reach it. Shift with the keypad's Enter saves a form; the keypad's Enter and minus keep their
// meaning; Ctrl-\ is a control key, never a typed backslash.
#include <fcntl.h>
#include <gtest/gtest.h>
#include <signal.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <filesystem>
#include <fstream>
#include <string>
#include <thread>
#include <vector>

#include "e2e_support.hpp"

extern char** environ;

namespace rostella::e2e {
namespace {

namespace fs = std::filesystem;
using namespace std::chrono_literals;

// A program started without a shell, with extra variables in its environment; ended (and
// waited for) by the destructor when it is still running.
class Spawned {
 public:
  Spawned(const std::vector<std::string>& argv, const std::vector<std::string>& env, int keep_fd = -1) {
    std::vector<std::string> vars = env;
    for (char** e = environ; *e; ++e) vars.emplace_back(*e);
    std::vector<char*> envp, args;
    for (auto& v : vars) envp.push_back(v.data());
    envp.push_back(nullptr);
    std::vector<std::string> a = argv;
    for (auto& s : a) args.push_back(s.data());
    args.push_back(nullptr);
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_addopen(&actions, STDIN_FILENO, "/dev/null", O_RDONLY, 0);
    posix_spawn_file_actions_addopen(&actions, STDERR_FILENO, "/dev/null", O_WRONLY, 0);
    (void)keep_fd;  // inherited as it is (not close-on-exec)
    if (posix_spawnp(&pid_, args[0], &actions, nullptr, args.data(), envp.data()) != 0) pid_ = -1;
    posix_spawn_file_actions_destroy(&actions);
  }
  ~Spawned() {
    if (pid_ > 0 && !done_) {
      ::kill(pid_, SIGTERM);
      ::waitpid(pid_, nullptr, 0);
    }
  }
  pid_t pid() const { return pid_; }
  // Its exit status once it has ended within the time, -1 otherwise.
  int wait_exit(std::chrono::milliseconds timeout) {
    const auto end = std::chrono::steady_clock::now() + timeout;
    while (std::chrono::steady_clock::now() < end) {
      int status = 0;
      if (::waitpid(pid_, &status, WNOHANG) == pid_) {
        done_ = true;
        return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
      }
      std::this_thread::sleep_for(20ms);
    }
    return -1;
  }

 private:
  pid_t pid_ = -1;
  bool done_ = false;
};

// The names of NAMES.FIL as "first|last".
std::vector<std::string> stored_names(const fs::path& dir) {
  return sqlite_rows(dir / "NAMES.FIL", "SELECT NAM_FIRST || '|' || NAM_LAST FROM names");
}

bool file_contains(const fs::path& file, const std::string& text) {
  std::ifstream in(file, std::ios::binary);
  const std::string all((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
  return all.find(text) != std::string::npos;
}

TEST(XtermKeys, ShiftWithTheKeypadsEnterSavesAndTheKeypadStillTypes) {
  TempDir dir;
  init_data(dir.path(), false);

  // A virtual X server on a free display, which it names on the pipe.
  int pipefd[2];
  ASSERT_EQ(::pipe(pipefd), 0);
  Spawned xvfb(
      {"Xvfb", "-displayfd", std::to_string(pipefd[1]), "-nolisten", "tcp", "-screen", "0", "800x600x24"}, {},
      pipefd[1]);
  ::close(pipefd[1]);
  std::string display;
  char c;
  while (::read(pipefd[0], &c, 1) == 1 && c != '\n') display += c;
  ::close(pipefd[0]);
  ASSERT_FALSE(display.empty()) << "Xvfb did not start";
  const std::string x = "DISPLAY=:" + display;

  // xterm logs what the program writes, so that the test knows when it waits for keys.
  const fs::path log = dir.path() / "xterm.log";
  const fs::path status = dir.path() / "status";
  Spawned xterm({"xterm", "-geometry", "80x25", "-l", "-lf", log.string(), "-e", "sh", "-c",
                 "cd \"$1\" && \"$2\"; echo $? > \"$3\"", "sh", dir.path().string(),
                 program("rostella").string(), status.string()},
                {x, "LANG=C.UTF-8", "LC_ALL=C.UTF-8"});
  auto xdotool = [&](std::vector<std::string> args) {
    args.insert(args.begin(), {"env", x, "xdotool"});
    return run(args);
  };
  auto wait_log = [&](const std::string& text) {
    const auto end = std::chrono::steady_clock::now() + 10s;
    while (std::chrono::steady_clock::now() < end && !file_contains(log, text))
      std::this_thread::sleep_for(50ms);
    return file_contains(log, text);
  };
  ASSERT_TRUE(wait_log("ROSTELLA 1.1")) << "the program did not start in xterm";
  const RunResult window = xdotool({"search", "--sync", "--pid", std::to_string(xterm.pid())});
  ASSERT_EQ(window.status, 0);
  const std::string id = window.out.substr(0, window.out.find('\n'));
  ASSERT_EQ(xdotool({"windowfocus", "--sync", id}).status, 0);
  auto keys = [&](std::vector<std::string> names) {
    names.insert(names.begin(), {"key", "--delay", "30"});
    ASSERT_EQ(xdotool(names).status, 0);
  };

  keys({"Return"});  // Names: an empty file opens the add form
  ASSERT_TRUE(wait_log("Update Name"));
  // Num Lock is off on a new X server: the keypad is in application mode. Its Enter moves on
  // like Enter; Ctrl-\ types nothing; its minus types a minus.
  keys({"KP_Enter", "J", "o", "ctrl+backslash", "KP_Subtract", "A", "n", "n", "Return", "L", "e", "e"});
  keys({"shift+KP_Enter"});  // saves; the form stays open for the next name
  EXPECT_TRUE(wait_log("Added: 1"));
  EXPECT_EQ(stored_names(dir.path()), std::vector<std::string>{"Jo-Ann|Lee"});

  keys({"shift+Escape"});
  std::this_thread::sleep_for(200ms);
  keys({"Escape"});
  std::this_thread::sleep_for(200ms);
  keys({"Escape"});
  ASSERT_TRUE(wait_log("Quit this?"));
  keys({"y"});
  EXPECT_EQ(xterm.wait_exit(10s), 0);
  std::ifstream in(status);
  int code = -1;
  in >> code;
  EXPECT_EQ(code, 0) << "the program's exit status";
}

}  // namespace
}  // namespace rostella::e2e
