// Dialling from the sample data on the real screen: COM1 in the data folder is a link to the
// pseudo-terminal of rostella-modem-sim, which answers like a Hayes modem and logs what it got.
// The program's clock runs ten times fast (its one-second waits too), so a call of a few real
// seconds lasts long enough to be given a duration.
#include <gtest/gtest.h>
#include <signal.h>
#include <spawn.h>
#include <sys/wait.h>

#include <filesystem>
#include <memory>
#include <string>
#include <thread>

#include "e2e_support.hpp"
#include "support/file_bytes.hpp"

extern char** environ;

namespace rostella::e2e {
namespace {

namespace fs = std::filesystem;
using namespace std::chrono_literals;

class DialJourney : public ::testing::Test {
 protected:
  void SetUp() override {
    init_data(dir.path(), true);
    sample_abbott_ = abbott_on_file();
    const std::string sim = program("rostella-modem-sim").string();
    const std::string link = (dir / "COM1").string();
    const std::string log = log_path().string();
    char* argv[] = {const_cast<char*>(sim.c_str()), const_cast<char*>(link.c_str()), const_cast<char*>("ok"),
                    const_cast<char*>(log.c_str()), nullptr};
    ASSERT_EQ(::posix_spawn(&sim_pid_, sim.c_str(), nullptr, nullptr, argv, environ), 0);
    ASSERT_TRUE(log_has("ready")) << log_text();
    TmuxSession::Options o;
    o.fake_time = "2027-03-05 10:00:00 x10";
    tmux = std::make_unique<TmuxSession>(dir.path(), rostella_argv(), o);
    see("ROSTELLA 1.1");
  }
  void TearDown() override {
    if (sim_pid_ > 0) {
      ::kill(sim_pid_, SIGTERM);
      ::waitpid(sim_pid_, nullptr, 0);
    }
  }

  fs::path log_path() const { return dir / "modem.log"; }
  std::string log_text() const { return testing::file_bytes(log_path()); }
  // The simulator's log without its first line ("ready /dev/pts/N").
  std::string events() const {
    const std::string t = log_text();
    const auto nl = t.find('\n');
    return nl == std::string::npos ? std::string() : t.substr(nl + 1);
  }
  bool log_has(const std::string& line) const {
    for (auto until = std::chrono::steady_clock::now() + 5s; std::chrono::steady_clock::now() < until;
         std::this_thread::sleep_for(20ms)) {
      const std::string t = "\n" + log_text();
      if (t.find("\n" + line + "\n") != std::string::npos || t.find("\n" + line + " ") != std::string::npos)
        return true;
    }
    return false;
  }
  void see(const std::string& text) { ASSERT_TRUE(shows(*tmux, text)); }

  // John Abbott's record as the file holds it: the date it last changed and its numbers.
  std::vector<std::string> abbott_on_file() const {
    return sqlite_rows(
        dir / "NAMES.FIL",
        "SELECT NAM_CHANGED || '|' || NAM_WORK || '|' || NAM_HOME || '|' || NAM_FAX FROM names "
        "WHERE NAM_LAST = 'Abbott'");
  }

  TempDir dir;
  std::vector<std::string> sample_abbott_;
  pid_t sim_pid_ = 0;
  std::unique_ptr<TmuxSession> tmux;
};

TEST_F(DialJourney, F10OnTheNameListAndOnTheNameForm) {
  tmux->key("Enter");
  see("Abbott, John");
  // John Abbott has a home, a work and a fax number: the window asks which.
  tmux->key("F10");
  see("Autodial Phone Number");
  see("Which number (W/H/F/O)?");
  see("Work: (217) 555-0190 x12");
  tmux->type("H");
  see("Dialing...");
  ASSERT_TRUE(log_has("ATDT2175550143;")) << log_text();  // no area code set: dialled in full
  std::this_thread::sleep_for(2s);                        // twenty seconds on the program's clock
  tmux->key("Enter");
  ASSERT_TRUE(log_has("hang-up")) << log_text();
  see("Duration: 0:00:");
  see("Abbott, John");
  EXPECT_EQ(events(), "ATE0 V1 X1\nATDT2175550143;\n+++\nATH0\nhang-up\n");

  // The name form dials the name on the form and comes back to it.
  tmux->key("Enter");
  see("Update Name");
  tmux->key("F10");
  see("Which number (W/H/F/O)?");
  tmux->type("f");
  ASSERT_TRUE(log_has("ATDT2175550191;")) << log_text();
  tmux->key("Escape");
  ASSERT_TRUE(shows_no_more(*tmux, "Autodial Phone Number"));
  see("Update Name");
  ASSERT_TRUE(log_has("ATH0")) << log_text();
  tmux->key("S-Escape");
  see("Names on File");
  // Dialling changed no name: the form was left with Shift-Esc; the program ends as usual.
  tmux->escape();
  ASSERT_TRUE(shows_no_more(*tmux, "Names on File"));
  ASSERT_TRUE(quits(*tmux));
  EXPECT_EQ(abbott_on_file(), sample_abbott_);
}

}  // namespace
}  // namespace rostella::e2e
