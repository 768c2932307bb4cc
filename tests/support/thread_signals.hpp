// The threads of the test process and the signals each blocks, as the kernel reports them
// (/proc/self/task): a thread of the program's own must leave the terminal's signals to the
// program's thread (platform/background_thread.hpp).
#pragma once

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

inline std::set<std::string> threads() {
  std::set<std::string> ids;
  for (const auto& task : std::filesystem::directory_iterator("/proc/self/task"))
    ids.insert(task.path().filename().string());
  return ids;
}

// The threads now running that were not in `before`.
inline std::set<std::string> threads_since(const std::set<std::string>& before) {
  std::set<std::string> added;
  for (const std::string& t : threads())
    if (!before.contains(t)) added.insert(t);
  return added;
}

// A field of a thread's status as the kernel reports it ("State", "SigBlk").
inline std::string status_field(const std::string& thread, const std::string& field) {
  std::ifstream status("/proc/self/task/" + thread + "/status");
  for (std::string line; std::getline(status, line);)
    if (line.starts_with(field + ":")) return line.substr(field.size() + 1);
  return "";
}

// The signals a thread blocks once it waits for work (while it starts, the C library has every
// signal blocked).
inline unsigned long long blocked_signals_when_waiting(const std::string& thread) {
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

inline bool blocks(unsigned long long mask, int sig) {
  return (mask >> (sig - 1)) & 1;
}

// The thread blocks every signal of the terminal, and not a fault's (a fault in the thread
// itself still ends the program as a fault).
inline void expect_terminal_signals_left_to_the_program(const std::string& thread) {
  const unsigned long long mask = blocked_signals_when_waiting(thread);
  for (const int sig : {SIGWINCH, SIGTSTP, SIGCONT, SIGINT, SIGTERM, SIGHUP, SIGQUIT})
    EXPECT_TRUE(blocks(mask, sig)) << strsignal(sig);
  EXPECT_FALSE(blocks(mask, SIGSEGV));
}

}  // namespace rostella::testing
