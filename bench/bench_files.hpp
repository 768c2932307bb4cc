// The data files of the benchmarks: four new empty files in a folder, whatever an earlier run
// left there (the files and their SQLite journals) removed first.
#pragma once

#include <cstdio>
#include <filesystem>
#include <string>
#include <system_error>

#include "data/data_files.hpp"

namespace rostella::bench {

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

}  // namespace rostella::bench
