// rostella-init [--sample] [DIR]: creates the four empty data files in DIR (default: the
// current folder), and with --sample fills them with a small set of names, categories, dates
// and notes. Refuses, writing nothing, when any of the files exists.
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <string>

#include "data/data_files.hpp"
#include "platform/clock.hpp"
#include "programs/sample_data.hpp"

namespace {

int usage() {
  std::fprintf(stderr, "usage: rostella-init [--sample] [DIR]\n");
  return 2;
}

}  // namespace

int main(int argc, char** argv) {
  bool sample = false;
  std::filesystem::path dir = ".";
  bool have_dir = false;
  for (int i = 1; i < argc; ++i) {
    const std::string a = argv[i];
    if (a == "--sample") {
      sample = true;
    } else if (a == "-h" || a == "--help") {
      usage();
      return 0;
    } else if (!a.empty() && a[0] == '-') {
      return usage();
    } else if (!have_dir) {
      dir = a;
      have_dir = true;
    } else {
      return usage();
    }
  }

  std::error_code ec;
  std::filesystem::create_directories(dir, ec);
  if (ec) {
    std::fprintf(stderr, "rostella-init: cannot create %s: %s\n", dir.c_str(), ec.message().c_str());
    return 1;
  }
  std::string error;
  if (!rostella::create_data_files(dir, error)) {
    std::fprintf(stderr, "rostella-init: %s; nothing was written\n", error.c_str());
    return 1;
  }
  if (sample) {
    rostella::DataFiles files;
    const rostella::OpenDataResult opened = rostella::open_data_files(files, dir);
    if (!opened.ok) {
      std::fprintf(stderr, "rostella-init: %s\n", opened.message().c_str());
      return 1;
    }
    const rostella::LocalDateTime now = rostella::SystemClock().now();
    if (!rostella::add_sample_data(files, now.year, now.month, now.day, error)) {
      std::fprintf(stderr, "rostella-init: sample data: %s\n", error.c_str());
      return 1;
    }
  }
  std::printf("Created NAMES.FIL, CATS.FIL, DATES.FIL and SETUP.FIL in %s%s\n", dir.c_str(),
              sample ? " with sample data" : "");
  return 0;
}
