// What the benchmarks measured beside plain SQLite share: the floor's connection settings (the
// store's own, from StoreSettings), a floor connection opened with them, the floor program
// (bench/sqlite_floor.c, built beside them) run with its arguments and no shell, the min and
// median of alternating rounds, and a figure printed beside the floor's with their ratios.
//
// A floor is fair: it runs warm (an untimed pass first), reads the columns the program reads,
// with the program's connection settings, in the best of the plain query forms.
#pragma once

#include <spawn.h>
#include <sqlite3.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <string>
#include <vector>

#include "bench_files.hpp"
#include "data/indexed_file.hpp"

extern char** environ;

namespace rostella::bench {

// Min and median of a few rounds.
struct Spread {
  std::vector<double> v;
  void add(double x) { v.push_back(x); }
  double min() const { return *std::min_element(v.begin(), v.end()); }
  double max() const { return *std::max_element(v.begin(), v.end()); }
  double median() const {
    std::vector<double> s = v;
    std::sort(s.begin(), s.end());
    return s.size() % 2 ? s[s.size() / 2] : (s[s.size() / 2 - 1] + s[s.size() / 2]) / 2;
  }
};

inline void print_row(const char* what, const Spread& ours, const Spread& floor, const char* unit) {
  std::printf("%-44s %9.1f / %9.1f %s   floor %9.1f / %9.1f   ratio %.2f / %.2f\n", what, ours.min(),
              ours.median(), unit, floor.min(), floor.median(), ours.min() / floor.min(),
              ours.median() / floor.median());
}

// The floor program, beside this one.
inline const std::filesystem::path& floor_program() {
  static const std::filesystem::path p =
      std::filesystem::canonical("/proc/self/exe").parent_path() / "sqlite_floor";
  return p;
}

// Runs the floor with these arguments; its first line of output.
inline std::string run_floor(const std::vector<std::string>& args) {
  must(std::filesystem::exists(floor_program()), "the SQLite floor program", floor_program().string());
  std::vector<char*> argv{const_cast<char*>(floor_program().c_str())};
  std::string shown = floor_program().string();
  for (const std::string& a : args) {
    argv.push_back(const_cast<char*>(a.c_str()));
    shown += " " + a;
  }
  argv.push_back(nullptr);
  int out[2];
  must(::pipe(out) == 0, "pipe", shown);
  posix_spawn_file_actions_t fa;
  posix_spawn_file_actions_init(&fa);
  posix_spawn_file_actions_adddup2(&fa, out[1], 1);
  posix_spawn_file_actions_addclose(&fa, out[0]);
  pid_t pid = 0;
  must(::posix_spawn(&pid, argv[0], &fa, nullptr, argv.data(), environ) == 0, "spawn", shown);
  posix_spawn_file_actions_destroy(&fa);
  ::close(out[1]);
  std::string line;
  char c;
  while (::read(out[0], &c, 1) == 1 && c != '\n') line += c;
  ::close(out[0]);
  int status = 0;
  ::waitpid(pid, &status, 0);
  must(WIFEXITED(status) && WEXITSTATUS(status) == 0 && !line.empty(), "sqlite_floor", shown);
  return line;
}

// The SQL a floor connection runs: the store's settings of every connection, and with bulk
// those its bulk writers add (begin_batch()).
inline std::string floor_settings(bool bulk = false) {
  return StoreSettings::connection_sql() + (bulk ? " " + StoreSettings::batch_sql() : std::string());
}

// A floor's connection to a data file, opened as the store opens it (StoreSettings::open_flags():
// read and write, without SQLite's mutex), with floor_settings().
inline sqlite3* open_floor(const std::filesystem::path& file, bool bulk = false) {
  sqlite3* db = nullptr;
  must(sqlite3_open_v2(file.c_str(), &db, StoreSettings::open_flags(), nullptr) == SQLITE_OK, "open floor",
       file.string());
  must(sqlite3_exec(db, floor_settings(bulk).c_str(), nullptr, nullptr, nullptr) == SQLITE_OK,
       "floor settings", sqlite3_errmsg(db));
  return db;
}

}  // namespace rostella::bench
