// The Esc poll of a long run, as the real terminal answers it: event_waiting() called 100,000
// times (once a record of a run of 100,000 names) on a pseudo-terminal with nothing typed.
// `strace -c -e trace=read,poll build/bench_esc_poll` counts its system calls.
#include <pty.h>
#include <unistd.h>

#include <chrono>
#include <cstdio>

#include "platform/vt_terminal.hpp"

int main() {
  int master = -1, slave = -1;
  char name[256];
  if (openpty(&master, &slave, name, nullptr, nullptr) != 0) {
    std::perror("openpty");
    return 1;
  }
  rostella::VtTerminal term(name);
  constexpr int kPolls = 100000;
  const auto t = std::chrono::steady_clock::now();
  int events = 0;
  for (int i = 0; i < kPolls; ++i) events += term.event_waiting();
  const double ms = std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - t).count();
  term.stop();
  std::printf("%d Esc polls with nothing typed: %.2f ms (%d events)\n", kPolls, ms, events);
  return 0;
}
