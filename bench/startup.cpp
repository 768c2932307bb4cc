// Start-up cost: the time from the start of NAMES to the drawn main menu, with 1,000 and with
// 1,000,000 names on file. Start-up opens the files and reads the settings; it must not read the
// names, so both figures should be about the same.
#include <algorithm>
#include <chrono>
#include <cstdio>
#include <filesystem>
#include <string>

#include "data/data_files.hpp"
#include "platform/clock.hpp"
#include "platform/headless_terminal.hpp"
#include "screen/screen.hpp"
#include "shell/shell.hpp"

namespace fs = std::filesystem;
using namespace rostella;

namespace {

// A folder with the four files and n generated names.
fs::path make_folder(int n) {
  const fs::path dir = fs::temp_directory_path() / ("rostella-bench-startup-" + std::to_string(n));
  fs::remove_all(dir);
  fs::create_directories(dir);
  std::string error;
  if (!create_data_files(dir, error)) {
    std::fprintf(stderr, "create: %s\n", error.c_str());
    std::exit(1);
  }
  DataFiles wa;
  if (!open_data_files(wa, dir).ok) std::exit(1);
  if (!wa.names_file.begin_batch()) std::exit(1);
  NameRecord r;
  for (int i = 0; i < n; ++i) {
    r.NAM_LAST = "Last" + std::to_string(i * 7919 % n);
    r.NAM_FIRST = "First" + std::to_string(i % 97);
    r.NAM_COMPANY = "Company " + std::to_string(i % 1013);
    r.NAM_ZIP = std::to_string(10000 + i % 89999);
    r.NAM_CITY = "Springfield";
    if (!wa.names_file.add(r)) {
      std::fprintf(stderr, "add: %s\n", wa.names_file.error_text().c_str());
      std::exit(1);
    }
  }
  if (!wa.names_file.end_batch()) std::exit(1);
  return dir;
}

// One start-up: from NAMES to the first wait of the main menu (the menu is drawn by then).
double startup_ms(const fs::path& dir) {
  HeadlessTerminal term;
  SystemClock clock;
  Screen screen(term, clock);
  App app(screen, clock);
  const auto start = std::chrono::steady_clock::now();
  std::chrono::steady_clock::time_point drawn{};
  term.on_idle = [&](HeadlessTerminal&) { drawn = std::chrono::steady_clock::now(); };
  OpenDataResult failure;
  try {
    NAMES(app, dir, failure);
  } catch (const ScriptExhausted&) {
  }
  if (drawn == std::chrono::steady_clock::time_point{} || term.text(25, 1, 12) != "ROSTELLA 1.1") {
    std::fprintf(stderr, "the main menu was not drawn: %s\n", failure.message().c_str());
    std::exit(1);
  }
  return std::chrono::duration<double, std::milli>(drawn - start).count();
}

}  // namespace

int main() {
  std::printf("%-28s %12s %12s\n", "start-up to drawn main menu", "median ms", "max ms");
  for (int n : {1000, 1000000}) {
    const fs::path dir = make_folder(n);
    double times[15];
    for (double& t : times) t = startup_ms(dir);
    std::sort(std::begin(times), std::end(times));
    std::printf("%-28s %12.3f %12.3f\n", (std::to_string(n) + " names").c_str(), times[7], times[14]);
    fs::remove_all(dir);
  }
  return 0;
}
