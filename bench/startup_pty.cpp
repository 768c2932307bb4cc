// Start-up as a user meets it: from exec to the drawn main menu on a pseudo-terminal, the whole
// process (the dynamic loader and every library it maps included), for one or more programs
// started in the same folder in alternating rounds, so that a program can be timed beside an
// earlier build of itself and beside the bare floor.
//
//   bench_startup_pty [--rounds N] [--until TEXT] [--names N] [--floor] DIR PROGRAM [PROGRAM...]
//
// Each PROGRAM (a path, run with no arguments, TERM=xterm, 80x25) is timed until TEXT (default
// "ROSTELLA 1.1", the last row of the menu, drawn last) has come through the terminal, then
// killed. One untimed start of each first, so every round reads the files from the cache.
// --names N: DIR gets the data files of N generated names first (kept from an earlier run that
// made the same). --floor: startup_floor (bench/startup_floor.c, built beside this) runs in the
// same rounds: it opens the same files with the store's connection settings, reads the kept
// counts and SETUP.FIL, and writes the bytes the first PROGRAM sent up to TEXT in its untimed
// start; the difference is the program's own cost.
#include <pty.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "bench_names.hpp"
#include "data/indexed_file.hpp"

namespace fs = std::filesystem;

namespace {

using Clock = std::chrono::steady_clock;

// One start of argv in dir on a new pseudo-terminal, until `until` came; its time in ms and, in
// `seen`, every byte that came until then.
double start_ms(const std::string& dir, const std::vector<std::string>& argv, const std::string& until,
                std::string& seen) {
  std::vector<char*> args;
  for (const std::string& a : argv) args.push_back(const_cast<char*>(a.c_str()));
  args.push_back(nullptr);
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
    execv(args[0], args.data());
    _exit(127);
  }
  seen.clear();
  char buf[16 * 1024];
  for (;;) {
    const ssize_t n = read(master, buf, sizeof buf);
    if (n <= 0) {
      std::fprintf(stderr, "%s ended before \"%s\" came\n", argv[0].c_str(), until.c_str());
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
  long names = -1;
  bool with_floor = false;
  std::string until = "ROSTELLA 1.1";
  int i = 1;
  for (; i < argc && argv[i][0] == '-'; ++i) {
    if (std::strcmp(argv[i], "--floor") == 0)
      with_floor = true;
    else if (i + 1 < argc && std::strcmp(argv[i], "--rounds") == 0)
      rounds = std::atoi(argv[++i]);
    else if (i + 1 < argc && std::strcmp(argv[i], "--until") == 0)
      until = argv[++i];
    else if (i + 1 < argc && std::strcmp(argv[i], "--names") == 0)
      names = std::atol(argv[++i]);
    else
      break;
  }
  if (argc - i < 2 || rounds < 1) {
    std::fprintf(stderr,
                 "usage: %s [--rounds N] [--until TEXT] [--names N] [--floor] DIR PROGRAM [PROGRAM...]\n",
                 argv[0]);
    return 2;
  }
  const std::string dir = fs::absolute(argv[i++]).string();
  // The names are made in a child: this process stays small, as each start forks it.
  if (names >= 0) {
    const pid_t maker = fork();
    if (maker == 0) _exit(rostella::bench::prepare(dir, static_cast<std::size_t>(names)) ? 0 : 1);
    int status = 0;
    if (maker < 0 || waitpid(maker, &status, 0) != maker || !WIFEXITED(status) || WEXITSTATUS(status) != 0)
      return 1;
  }
  std::vector<std::vector<std::string>> commands;
  std::vector<std::string> labels;
  for (; i < argc; ++i) {
    commands.push_back({fs::absolute(argv[i]).string()});
    labels.push_back(argv[i]);
  }
  std::string seen;
  for (const auto& c : commands) start_ms(dir, c, until, seen);
  const fs::path screen = fs::temp_directory_path() / ("rostella-startup-floor-" + std::to_string(getpid()));
  if (with_floor) {
    // The first program's bytes, from a start of its own after the warm-up of every program.
    start_ms(dir, commands.front(), until, seen);
    std::ofstream(screen, std::ios::binary) << seen;
    const fs::path floor = fs::canonical("/proc/self/exe").parent_path() / "startup_floor";
    commands.push_back({floor.string(), screen.string(), rostella::StoreSettings::connection_sql()});
    labels.push_back("bare floor (startup_floor)");
    start_ms(dir, commands.back(), until, seen);
  }
  std::vector<std::vector<double>> times(commands.size());
  for (int r = 0; r < rounds; ++r)
    for (std::size_t p = 0; p < commands.size(); ++p)
      times[p].push_back(start_ms(dir, commands[p], until, seen));
  if (with_floor) fs::remove(screen);
  std::printf("%-50s %9s %9s  (ms, %d alternating rounds%s)\n", "exec to drawn menu through a pty", "min",
              "median", rounds, names >= 0 ? (", " + std::to_string(names) + " names").c_str() : "");
  std::vector<double> mins, medians;
  for (std::size_t p = 0; p < commands.size(); ++p) {
    std::vector<double>& t = times[p];
    std::sort(t.begin(), t.end());
    mins.push_back(t.front());
    medians.push_back(t[t.size() / 2]);
    std::printf("%-50s %9.2f %9.2f\n", labels[p].c_str(), mins.back(), medians.back());
  }
  if (with_floor)
    for (std::size_t p = 0; p + 1 < commands.size(); ++p)
      std::printf("%-50s %9.2f %9.2f\n", ("  own cost of " + labels[p]).c_str(), mins[p] - mins.back(),
                  medians[p] - medians.back());
  return 0;
}
