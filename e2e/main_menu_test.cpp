// The main menu, the quit confirmation and start-up, on the real binary in tmux.
#include <fcntl.h>
#include <gtest/gtest.h>
#include <pty.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <csignal>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <memory>
#include <sstream>
#include <string>
#include <vector>

#include "e2e_support.hpp"
#include "support/file_bytes.hpp"

namespace rostella::e2e {
namespace {

namespace fs = std::filesystem;
using testing::file_bytes;

// Runs rostella in dir on a pseudo-terminal of its own (its /dev/tty), its standard output and
// standard error into files, so that they can be told apart; returns its exit status.
int run_on_a_terminal(const fs::path& dir, const fs::path& out, const fs::path& err) {
  const std::string program_path = program("rostella").string();
  int master = -1;
  const pid_t pid = ::forkpty(&master, nullptr, nullptr, nullptr);
  if (pid == 0) {
    const int o = ::open(out.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
    const int e = ::open(err.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
    if (o < 0 || e < 0 || ::dup2(o, 1) < 0 || ::dup2(e, 2) < 0 || ::chdir(dir.c_str()) != 0) ::_exit(127);
    ::setenv("TERM", "xterm-256color", 1);
    ::execl(program_path.c_str(), program_path.c_str(), static_cast<char*>(nullptr));
    ::_exit(127);
  }
  if (pid < 0) return -1;
  char buf[4096];
  while (::read(master, buf, sizeof buf) > 0) {
  }  // what it draws, until it closes the terminal
  int status = 0;
  ::waitpid(pid, &status, 0);
  ::close(master);
  return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
}

class MainMenu : public ::testing::Test {
 protected:
  void SetUp() override {
    init_data(dir.path(), true);
    tmux = std::make_unique<TmuxSession>(dir.path(), rostella_argv());
    ASSERT_TRUE(tmux->wait_for_text("ROSTELLA 1.1")) << tmux->dump();
    tmux->settle();
  }
  TempDir dir;
  std::unique_ptr<TmuxSession> tmux;
};

TEST_F(MainMenu, ShowsBarHelpLineLegendsDateAndWeekday) {
  const auto s = tmux->settle();
  EXPECT_EQ(cols(s[1], 5, 8), " Names  ");
  EXPECT_EQ(cols(s[1], 13, 12), " Categories ");
  EXPECT_EQ(cols(s[1], 26, 7), " Views ");
  EXPECT_EQ(cols(s[1], 34, 11), " Selection ");
  EXPECT_EQ(cols(s[1], 46, 10), " Printing ");
  EXPECT_EQ(cols(s[1], 57, 7), " Dates ");
  EXPECT_EQ(cols(s[1], 65, 11), " Utilities ");
  EXPECT_EQ(cols(s[3], 15, 47), std::string(" Show names; add, change, or delete") + std::string(12, ' '));
  EXPECT_EQ(cols(s[4], 2, 7), "F1 Help");
  EXPECT_EQ(cols(s[4], 72, 8), "Esc Quit");
  EXPECT_EQ(cols(s[24], 1, 12), "ROSTELLA 1.1");
  // The clock is the one the test sets (not today), so these come from it.
  EXPECT_EQ(cols(s[24], 58, 11), "MAR  5,2027");
  EXPECT_EQ(cols(s[24], 71, 9), " Friday  ");
}

TEST_F(MainMenu, HighlightMovesAndShowsEachItemsHelpLine) {
  const struct {
    const char* key;
    const char* help;
  } steps[] = {
      {"Right", " Show Categories; add, change, or delete"},
      {"Right", " Display by category, analyze, text search"},
      {"Right", " Choose which names to PRINT/VIEW; Rept Titles"},
      {"Right", " Reports, labels, calendar, rolodex, envelopes"},
      {"Right", " Show dates; update, add *Date only*"},
      {"Right", " Setup, Mail Merge, Import/Export, Mass Change"},
      {"Left", " Show dates; update, add *Date only*"},
  };
  for (const auto& step : steps) {
    tmux->key(step.key);
    EXPECT_TRUE(tmux->wait_for([&](const auto& s) { return cols(s[3], 15, 47).rfind(step.help, 0) == 0; }))
        << step.key << " -> " << step.help << "\n"
        << tmux->dump();
  }
}

TEST_F(MainMenu, EscThenLowerCaseNGoesBackToTheSameItem) {
  tmux->key("Right");
  ASSERT_TRUE(tmux->wait_for_text(" Show Categories"));
  tmux->escape();
  ASSERT_TRUE(tmux->wait_for_text("Quit this? Y/N")) << tmux->dump();
  tmux->type("n");
  ASSERT_TRUE(tmux->wait_for([](const auto& s) {
    for (const auto& line : s)
      if (line.find("Quit this?") != std::string::npos) return false;
    return true;
  })) << tmux->dump();
  EXPECT_EQ(cols(tmux->settle()[3], 15, 40), " Show Categories; add, change, or delete");
}

TEST_F(MainMenu, EscThenEnterBeepsAndTheWindowStays) {
  tmux->escape();
  ASSERT_TRUE(tmux->wait_for_text("Quit this? Y/N")) << tmux->dump();
  const int before = tmux->bells();
  tmux->key("Enter");
  ASSERT_TRUE(tmux->wait_for([&](const auto&) { return tmux->bells() > before; })) << "no beep";
  EXPECT_TRUE(tmux->wait_for_text("Quit this? Y/N"));
}

TEST_F(MainMenu, EscThenYEndsTheProgramAndRestoresTheTerminal) {
  tmux->escape();
  ASSERT_TRUE(tmux->wait_for_text("Quit this? Y/N")) << tmux->dump();
  tmux->type("Y");
  ASSERT_TRUE(tmux->wait_exit()) << tmux->dump();
  EXPECT_EQ(tmux->exit_status(), 0);
  EXPECT_EQ(tmux->pane_format("#{alternate_on}"), "0");
  EXPECT_EQ(tmux->pane_format("#{cursor_flag}"), "1");
  for (const auto& line : tmux->screen()) EXPECT_EQ(line.find("ROSTELLA 1.1"), std::string::npos) << line;
}

// The spooler's, cairo's and libical's libraries pull in dozens more (TLS, fonts, X11): the
// menu and the name list load none of them, only printing and the iCalendar commands do.
TEST_F(MainMenu, TheMenuAndTheNameListLoadNoPrintingOrCalendarLibrary) {
  // The pane runs a shell that starts the program: the maps of the pane's process and of every
  // process under it.
  auto loaded = [&] {
    std::vector<std::string> pids{tmux->pane_format("#{pane_pid}")};
    for (std::size_t i = 0; i < pids.size(); ++i)
      for (const fs::directory_entry& e : fs::directory_iterator("/proc")) {
        std::ifstream stat(e.path() / "stat");
        std::string line;
        if (!std::getline(stat, line) || line.rfind(')') == std::string::npos) continue;
        std::istringstream rest(line.substr(line.rfind(')') + 1));
        std::string state, parent;
        if (rest >> state >> parent && parent == pids[i]) pids.push_back(e.path().filename().string());
      }
    std::string all;
    for (const std::string& pid : pids) {
      std::ifstream maps("/proc/" + pid + "/maps");
      all.append(std::istreambuf_iterator<char>(maps), std::istreambuf_iterator<char>());
    }
    return all;
  };
  const std::string at_menu = loaded();
  ASSERT_NE(at_menu.find("libsqlite3"), std::string::npos) << "not the program's map:\n" << at_menu;
  tmux->key("Enter");
  ASSERT_TRUE(tmux->wait_for_text("Names on File")) << tmux->dump();
  tmux->settle();
  for (const std::string& maps : {at_menu, loaded()})
    for (const char* lib : {"libcups", "libcairo", "libical"})
      EXPECT_EQ(maps.find(lib), std::string::npos) << lib;
}

// Start-up stops at the first file that does not open and says so on standard error, naming
// the folder and the file, with how the files are made; exit status 1, nothing created.
TEST(StartUp, EachMissingFileIsNamedAndNothingIsCreated) {
  const struct {
    const char* file;
    const char* shown;
  } cases[] = {
      {"NAMES.FIL", "NAMES "}, {"CATS.FIL", "CATS "}, {"DATES.FIL", "DATES "}, {"SETUP.FIL", "SETUP "}};
  for (const auto& c : cases) {
    TempDir dir;
    TempDir out;
    init_data(dir.path(), false);
    fs::remove(dir.path() / c.file);
    EXPECT_EQ(run_on_a_terminal(dir.path(), out / "out", out / "err"), 1) << c.file;
    const std::string err = file_bytes(out / "err");
    EXPECT_EQ(err, "rostella: " + fs::canonical(dir.path()).string() + ": " + c.shown + "File Not Found (" +
                       c.file + ")\nrostella: the data files are made with rostella-init (see README.md)\n");
    EXPECT_EQ(file_bytes(out / "out").find("rostella-init"), std::string::npos);
    EXPECT_FALSE(fs::exists(dir.path() / c.file)) << c.file << " was created";
  }
}

// The journeys' own checks cannot pass on a program that has died: a text that is "gone" from
// the screen of an ended program, and a quit of one, are failures.
TEST(StartUp, TheJourneysChecksFailOnAProgramThatEnded) {
  TempDir dir;  // no data files: the program ends at once
  TmuxSession tmux(dir.path(), rostella_argv());
  ASSERT_TRUE(tmux.wait_exit()) << tmux.dump();
  EXPECT_FALSE(tmux.running());
  EXPECT_FALSE(shows_no_more(tmux, "Names on File"));
  EXPECT_FALSE(quits(tmux));
}

// The program's own process in the pane (the child of the pane's shell).
pid_t program_pid(TmuxSession& t) {
  const std::string sh = t.pane_format("#{pane_pid}");
  std::ifstream children("/proc/" + sh + "/task/" + sh + "/children");
  pid_t pid = 0;
  children >> pid;
  return pid;
}

// SIGTERM, SIGHUP (a closed terminal) and SIGINT end the program in order: the files are
// closed, so the journal is written back into them and a copy of NAMES.FIL alone (a backup of
// the four files) holds the name just added; the shell then sees the signal.
TEST(StartUp, ASignalClosesTheFilesBeforeTheProgramEnds) {
  for (const int sig : {SIGTERM, SIGHUP, SIGINT}) {
    TempDir dir;
    TempDir copy;
    init_data(dir.path(), true);
    TmuxSession tmux(dir.path(), rostella_argv());
    ASSERT_TRUE(shows(tmux, "ROSTELLA 1.1"));
    tmux.key("Enter");
    ASSERT_TRUE(shows(tmux, "Names on File"));
    tmux.key("Insert");
    ASSERT_TRUE(shows(tmux, "Update Name"));
    tmux.key("Enter");
    tmux.type("Quentin");
    tmux.key("Enter");
    tmux.type("Quackenbush");
    tmux.key("S-Enter");
    ASSERT_TRUE(shows(tmux, "# Added: 1"));
    const pid_t pid = program_pid(tmux);
    ASSERT_GT(pid, 0);
    ASSERT_EQ(::kill(pid, sig), 0);
    ASSERT_TRUE(tmux.wait_exit()) << sig << "\n" << tmux.dump();
    EXPECT_EQ(tmux.exit_status(), 128 + sig);
    EXPECT_EQ(tmux.pane_format("#{alternate_on}"), "0");
    EXPECT_FALSE(fs::exists(dir.path() / "NAMES.FIL-wal")) << sig;
    fs::copy_file(dir.path() / "NAMES.FIL", copy / "NAMES.FIL");
    EXPECT_EQ(sqlite_rows(copy / "NAMES.FIL", "SELECT NAM_FIRST FROM names WHERE NAM_LAST = 'Quackenbush'"),
              std::vector<std::string>{"Quentin"})
        << sig;
  }
}

TEST(StartUp, ASetupFileOfTheWrongSizeIsRefused) {
  TempDir dir;
  init_data(dir.path(), false);
  fs::resize_file(dir.path() / "SETUP.FIL", 100);
  TmuxSession tmux(dir.path(), rostella_argv());
  ASSERT_TRUE(tmux.wait_exit()) << tmux.dump();
  EXPECT_NE(tmux.exit_status(), 0);
  bool named = false;  // standard error goes to the pane here
  for (const auto& line : tmux.last())
    if (line.rfind("rostella: " + fs::canonical(dir.path()).string() + ": SETUP ", 0) == 0) named = true;
  EXPECT_TRUE(named) << tmux.dump();
  EXPECT_EQ(fs::file_size(dir.path() / "SETUP.FIL"), 100u);
}

TEST(StartUp, ASmallTerminalSaysSoUntilItIsLargeEnough) {
  TempDir dir;
  init_data(dir.path(), true);
  TmuxSession::Options small;
  small.width = 60;
  small.height = 20;
  TmuxSession tmux(dir.path(), rostella_argv(), small);
  ASSERT_TRUE(tmux.wait_for_text("80")) << tmux.dump();
  EXPECT_FALSE(tmux.wait_for_text("ROSTELLA 1.1", std::chrono::milliseconds(300)));
  tmux.resize(80, 25);
  EXPECT_TRUE(tmux.wait_for_text("ROSTELLA 1.1")) << tmux.dump();
  EXPECT_TRUE(tmux.wait_for_text(" Show names; add, change, or delete")) << tmux.dump();
}

}  // namespace
}  // namespace rostella::e2e
