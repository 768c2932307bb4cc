// The PDF canvas's drawing thread and the program's signals: the terminal's signals (a resize, a
// stop, Ctrl-C, a hang-up) must keep going to the program's own thread, which blocks them while
// it writes to the terminal; the kernel would hand them to any thread that does not block them.
#include "platform/pdf_canvas.hpp"

#include <gtest/gtest.h>
#include <signal.h>

#include <chrono>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <set>
#include <string>
#include <thread>

namespace rostella::testing {
namespace {

std::set<std::string> threads() {
  std::set<std::string> ids;
  for (const auto& task : std::filesystem::directory_iterator("/proc/self/task"))
    ids.insert(task.path().filename().string());
  return ids;
}

// A field of a thread's status as the kernel reports it ("State", "SigBlk").
std::string status_field(const std::string& thread, const std::string& field) {
  std::ifstream status("/proc/self/task/" + thread + "/status");
  for (std::string line; std::getline(status, line);)
    if (line.starts_with(field + ":")) return line.substr(field.size() + 1);
  return "";
}

// The signals a thread blocks once it waits for work (while it starts, the C library has every
// signal blocked).
unsigned long long blocked_signals_when_waiting(const std::string& thread) {
  const auto until = std::chrono::steady_clock::now() + std::chrono::seconds(5);
  while (status_field(thread, "State").find('S') == std::string::npos) {
    if (std::chrono::steady_clock::now() > until) {
      ADD_FAILURE() << "thread " << thread << " never waits";
      return 0;
    }
    std::this_thread::yield();
  }
  return std::stoull(status_field(thread, "SigBlk"), nullptr, 16);
}

bool blocks(unsigned long long mask, int sig) {
  return (mask >> (sig - 1)) & 1;
}

TEST(PdfCanvas, TheDrawingThreadLeavesTheTerminalsSignalsToTheProgramsThread) {
  const std::set<std::string> before = threads();
  PdfCanvas canvas(PageSize{595, 842}, [](std::string_view) {});
  ASSERT_EQ(PdfCanvas::unavailable(), "");
  std::set<std::string> added;
  for (const std::string& t : threads())
    if (!before.contains(t)) added.insert(t);
  ASSERT_EQ(added.size(), 1u);
  const unsigned long long mask = blocked_signals_when_waiting(*added.begin());
  for (const int sig : {SIGWINCH, SIGTSTP, SIGCONT, SIGINT, SIGTERM, SIGHUP, SIGQUIT})
    EXPECT_TRUE(blocks(mask, sig)) << strsignal(sig);
  // A fault in the thread itself still ends the program as a fault.
  EXPECT_FALSE(blocks(mask, SIGSEGV));
  EXPECT_EQ(canvas.finish(), "");
}

}  // namespace
}  // namespace rostella::testing
