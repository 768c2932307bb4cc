// Start-up as a user meets it: from exec to the drawn main menu on a pseudo-terminal, the whole
// process (the dynamic loader and every library it maps included), for one or more programs
// started in the same folder in alternating rounds, so that a program can be timed beside an
// earlier build of itself or beside a floor.
//
//   bench_startup_pty [--rounds N] [--until TEXT] DIR PROGRAM [PROGRAM...]
//
// Each PROGRAM (a path, run with no arguments, TERM=xterm, 80x25) is timed until TEXT (default
// "ROSTELLA 1.1", the last row of the menu, drawn last) has come through the terminal, then
// killed. One untimed start of each first, so every round reads the files from the cache.
#include <pty.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

namespace {

using Clock = std::chrono::steady_clock;

double start_ms(const std::string& dir, const std::string& program, const std::string& until) {
  winsize ws{};
  ws.ws_row = 25;
  ws.ws_col = 80;
  int master = -1;
  const auto t = Clock::now();
  const pid_t pid = forkpty(&master, nullptr, nullptr, &ws);
  if (pid < 0) {
    std::perror("forkpty");
    std::exit(1);
  }
  if (pid == 0) {
    if (chdir(dir.c_str()) != 0) _exit(126);
    setenv("TERM", "xterm", 1);
    execl(program.c_str(), program.c_str(), static_cast<char*>(nullptr));
    _exit(127);
  }
  std::string seen;
  char buf[16 * 1024];
  for (;;) {
    const ssize_t n = read(master, buf, sizeof buf);
    if (n <= 0) {
      std::fprintf(stderr, "%s ended before \"%s\" came\n", program.c_str(), until.c_str());
      std::exit(1);
    }
    seen.append(buf, static_cast<std::size_t>(n));
    if (seen.find(until) != std::string::npos) break;
  }
  const double ms = std::chrono::duration<double, std::milli>(Clock::now() - t).count();
  kill(pid, SIGKILL);
  waitpid(pid, nullptr, 0);
  close(master);
  return ms;
}

}  // namespace

int main(int argc, char** argv) {
  int rounds = 30;
  std::string until = "ROSTELLA 1.1";
  int i = 1;
  for (; i + 1 < argc && argv[i][0] == '-'; i += 2) {
    if (std::strcmp(argv[i], "--rounds") == 0)
      rounds = std::atoi(argv[i + 1]);
    else if (std::strcmp(argv[i], "--until") == 0)
      until = argv[i + 1];
  }
  if (argc - i < 2) {
    std::fprintf(stderr, "usage: %s [--rounds N] [--until TEXT] DIR PROGRAM [PROGRAM...]\n", argv[0]);
    return 2;
  }
  const std::string dir = argv[i++];
  const std::vector<std::string> programs(argv + i, argv + argc);
  std::vector<std::vector<double>> times(programs.size());
  for (const std::string& p : programs) start_ms(dir, p, until);
  for (int r = 0; r < rounds; ++r)
    for (std::size_t p = 0; p < programs.size(); ++p) times[p].push_back(start_ms(dir, programs[p], until));
  std::printf("%-50s %9s %9s  (ms, %d alternating rounds)\n", "exec to drawn menu through a pty", "min",
              "median", rounds);
  for (std::size_t p = 0; p < programs.size(); ++p) {
    std::vector<double>& t = times[p];
    std::sort(t.begin(), t.end());
    std::printf("%-50s %9.2f %9.2f\n", programs[p].c_str(), t.front(), t[t.size() / 2]);
  }
  return 0;
}
