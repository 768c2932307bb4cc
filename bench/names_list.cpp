// The name list at 1,000,000 names (100,000 with --quick): opening the list, PgDn, PgUp,
// Ctrl-PgDn, Ctrl-PgUp, a single-row scroll and a typed find, each from the key to the next wait
// (reads, page building and drawing). Then a filtered list
// (mode 2) on a category no name carries: the time it reads before it finds the list empty,
// and how soon an Esc pressed in the middle of that read is answered.
//   bench_names_list [--quick] [DIR]   (DIR keeps the generated files between runs)
#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstring>
#include <deque>
#include <filesystem>
#include <functional>
#include <string>
#include <vector>

#include "bench_files.hpp"
#include "bench_terminal.hpp"
#include "data/data_files.hpp"
#include "platform/clock.hpp"
#include "procedures/catalogue.hpp"
#include "rules/name_rules.hpp"
#include "screen/screen.hpp"
#include "system/app.hpp"

namespace fs = std::filesystem;
using namespace rostella;
using bench::BenchTerminal;
using bench::ms_between;
using bench::Steady;

namespace {

const char* surnames[] = {"Smith",   "Johnson", "Williams", "Brown",    "Jones",  "Garcia",
                          "Miller",  "Davis",   "Wilson",   "Anderson", "Taylor", "Moore",
                          "Jackson", "Martin",  "Lee",      "Thompson", "White",  "Harris",
                          "Clark",   "Lewis",   "Walker",   "Young",    "Allen",  "King"};
const char* firsts[] = {"James", "Mary", "Robert", "Patricia", "John", "Jennifer", "Michael", "Linda"};

NameRecord generated(std::size_t i) {
  NameRecord r;
  r.NAM_LAST = std::string(surnames[(i * 7919) % std::size(surnames)]) + std::to_string((i * 31) % 9973);
  r.NAM_FIRST = firsts[i % std::size(firsts)];
  if (i % 7 == 0) r.NAM_COMPANY = "Company " + std::to_string(i % 5003);
  r.NAM_ADDR1 = std::to_string(1 + i % 9999) + " Main Street";
  r.NAM_CITY = "Springfield";
  r.NAM_STATE = "IL";
  r.NAM_ZIP = std::to_string(10000 + (i * 7) % 89999);
  r.NAM_CATS[0] = i % 2 ? "CUST" : "VEND";
  fix_keys(r);
  return r;
}

bool generated_now = false;

bool prepare(const fs::path& dir, std::size_t n) {
  std::error_code ec;
  fs::create_directories(dir, ec);
  if (fs::exists(dir / "NAMES.FIL")) {
    DataFiles wa;
    if (open_data_files(wa, dir).ok && wa.names_file.count() == static_cast<std::int64_t>(n)) return true;
    wa.names_file.close();
  }
  if (!bench::new_data_files(dir)) return false;
  DataFiles wa;
  const OpenDataResult r = open_data_files(wa, dir);
  if (!r.ok) {
    std::fprintf(stderr, "open: %s\n", r.message().c_str());
    return false;
  }
  std::fprintf(stderr, "generating %zu names in %s ...\n", n, dir.c_str());
  generated_now = true;
  const auto t0 = Steady::now();
  if (!wa.names_file.begin_batch()) return false;
  for (std::size_t i = 0; i < n; ++i)
    if (!wa.names_file.add(generated(i))) {
      std::fprintf(stderr, "add: %s\n", wa.names_file.error_text().c_str());
      return false;
    }
  if (!wa.names_file.end_batch()) return false;
  std::fprintf(stderr, "generated in %.1f s\n", ms_between(t0, Steady::now()) / 1000);
  return true;
}

// The resident memory of this process (VmRSS), in KiB.
long resident_kib() {
  std::FILE* f = std::fopen("/proc/self/status", "r");
  if (!f) return 0;
  char line[256];
  long kib = 0;
  while (std::fgets(line, sizeof line, f))
    if (std::sscanf(line, "VmRSS: %ld kB", &kib) == 1) break;
  std::fclose(f);
  return kib;
}

// A run of keys handed to the list when it waits; timed ones are measured from handing them
// over to the next wait.
struct Phase {
  const char* what;  // null: not timed
  std::vector<KeyCode> keys;
  int repeat = 1;
};

}  // namespace

int main(int argc, char** argv) {
  const auto [quick, given_dir] = bench::bench_args(argc, argv);
  fs::path dir = given_dir;
  const std::size_t n = quick ? 100000 : 1000000;
  if (dir.empty()) dir = fs::temp_directory_path() / ("rostella-bench-names-" + std::to_string(n));
  if (!prepare(dir, n)) return 1;

  BenchTerminal term;
  FixedClock clock(LocalDateTime{2026, 12, 23, 0});
  Screen screen(term, clock);
  App app(screen, clock);
  const OpenDataResult r = open_data_files(app, dir);
  if (!r.ok) {
    std::fprintf(stderr, "open: %s\n", r.message().c_str());
    return 1;
  }

  std::printf("name list, %zu names\n", n);
  std::printf("%-36s %10s %10s\n", "operation (key to next wait)", "mean ms", "max ms");

  const std::vector<KeyCode> eleven_down(11, key::Down), eleven_up(11, key::Up);
  const Phase phases[] = {
      {nullptr, eleven_down},  // the highlight to row 12, where Down scrolls
      {"PgDn", {key::PgDn}, 50},
      {"PgUp", {key::PgUp}, 50},
      {"Down on the last row (scroll)", {key::Down}, 50},
      {nullptr, eleven_up},  // the highlight to row 1, where Up scrolls
      {"Up on the first row (scroll)", {key::Up}, 50},
      {"Ctrl-PgDn (last page)", {key::CtrlPgDn}, 20},
      {"Ctrl-PgUp (first page)", {key::CtrlPgUp}, 20},
      {"F7 (other order, first page)", {key::F7}, 20},
      {"typed find: S M I Enter", {key::Home, 'S', 'M', 'I', key::Enter}, 20},
  };
  std::vector<std::vector<double>> times(std::size(phases));
  std::size_t phase = 0;
  int done = 0;
  bool opened = false;
  double open_ms = 0;
  long open_rss_kib = 0;
  const auto start = Steady::now();
  Steady::time_point given = start;
  term.on_idle = [&] {
    const auto now = Steady::now();
    if (!opened) {
      opened = true;
      open_ms = ms_between(start, now);
      open_rss_kib = resident_kib();
    } else if (phase < std::size(phases)) {
      if (phases[phase].what) times[phase].push_back(ms_between(given, now));
      if (++done >= phases[phase].repeat) {
        ++phase;
        done = 0;
      }
    }
    if (phase >= std::size(phases)) {
      term.events.push_back({key::Esc});
      return;
    }
    for (KeyCode k : phases[phase].keys) term.events.push_back({k});
    given = Steady::now();
  };

  app.NAME_LIST_MODE = NAME_LIST_ALL;
  try {
    SHOW_NME(app);
  } catch (const std::exception& e) {
    std::fprintf(stderr, "stopped: %s\n", e.what());
    return 1;
  }
  std::printf("%-36s %10.3f\n", "open the list (mode 1)", open_ms);
  std::printf("%-36s %10.1f MB%s\n", "resident memory, the list open",
              static_cast<double>(open_rss_kib) / 1024,
              generated_now ? " (files generated by this run: run again for the program's own)" : "");
  for (std::size_t i = 0; i < std::size(phases); ++i) {
    const auto& v = times[i];
    if (v.empty()) continue;
    double sum = 0, mx = 0;
    for (double x : v) {
      sum += x;
      mx = std::max(mx, x);
    }
    std::printf("%-36s %10.3f %10.3f\n", phases[i].what, sum / static_cast<double>(v.size()), mx);
  }

  // The count in the header is asked for before every wait of the plain list (kept, not counted).
  {
    const auto t0 = Steady::now();
    for (int i = 0; i < 20; ++i) app.names_file.count();
    std::printf("%-36s %10.3f\n", "of which: the count of names", ms_between(t0, Steady::now()) / 20);
  }

  // Mode 2 on a category no name carries: the whole file is read before the list is found
  // empty (then the add form opens, and Shift-Esc leaves it and the list).
  app.set.SET_CATEGORY = "NONE";
  app.NAME_LIST_MODE = NAME_LIST_SELECTED;
  app.name_list_company_order = false;
  Steady::time_point filled_at;
  term.events.clear();
  term.on_idle = [&] {
    filled_at = Steady::now();
    term.events.push_back({key::ShiftEsc});
    term.on_idle = nullptr;
  };
  const auto t2 = Steady::now();
  SHOW_NME(app);
  std::printf("%-36s %10.1f\n", "mode 2, no name qualifies: read", ms_between(t2, filled_at));

  // The same, with Esc pressed 200 ms into the read and Y to confirm.
  term.events.clear();
  const auto t3 = Steady::now();
  term.events.push_back({key::Esc, t3 + std::chrono::milliseconds(200)});
  term.events.push_back({'Y'});
  term.first_read_of_held = {};
  SHOW_NME(app);
  const auto left = Steady::now();
  std::printf("%-36s %10.3f\n", "mode 2: Esc pressed -> read by poll",
              ms_between(t3 + std::chrono::milliseconds(200), term.first_read_of_held));
  std::printf("%-36s %10.3f\n", "mode 2: Esc pressed -> list left",
              ms_between(t3 + std::chrono::milliseconds(200), left));
  return 0;
}
