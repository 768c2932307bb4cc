// The data files of the benchmarks: four new empty files in a folder, whatever an earlier run
// left there (the files and their SQLite journals) removed first; and the one way a benchmark
// stops on a failed step.
#pragma once

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <string>
#include <system_error>

#include "data/data_files.hpp"

namespace rostella::bench {

// A step that must succeed: otherwise what failed and why on stderr, and the run ends.
inline void must(bool ok, const char* what, const std::string& detail) {
  if (ok) return;
  std::fprintf(stderr, "%s: %s\n", what, detail.c_str());
  std::exit(1);
}

// false, having said why on stderr, when the files cannot be created.
inline bool new_data_files(const std::filesystem::path& dir) {
  std::error_code ec;
  for (const char* f : {"NAMES.FIL", "CATS.FIL", "DATES.FIL", "SETUP.FIL"})
    for (const char* suffix : {"", "-wal", "-shm"})
      std::filesystem::remove(dir / (std::string(f) + suffix), ec);
  std::string err;
  if (!create_data_files(dir, err)) {
    std::fprintf(stderr, "create: %s\n", err.c_str());
    return false;
  }
  return true;
}

// The arguments of a benchmark over many names: --quick (the smaller sizes only) and the
// folder that keeps its files (empty when not given).
struct BenchArgs {
  bool quick = false;
  std::filesystem::path dir;
};
inline BenchArgs bench_args(int argc, char** argv) {
  BenchArgs a;
  for (int i = 1; i < argc; ++i) {
    if (std::strcmp(argv[i], "--quick") == 0)
      a.quick = true;
    else
      a.dir = argv[i];
  }
  return a;
}

}  // namespace rostella::bench
