// Resident memory of the real program as a user leaves it: rostella started in a private tmux
// server at 80x25 on a folder of generated names (1,000,000 by default), driven by its keys, its
// resident memory read from /proc (VmRSS, what top shows as RES; VmHWM, the most it held, reset
// before each output through /proc/PID/clear_refs) at these moments:
//   the drawn main menu; the name list after a dozen typed finds and fifty page jumps; the main
//   menu after it; the most and the last while a phone list and labels of every name are
//   printed to the device file (PRINTER.TXT); the main menu after them; the most and the last
//   while every name is exported (EXPORT.FIL).
// Each output is also timed, from its Enter to "Working..." gone (the screen polled every
// 20 ms). Each --store is a set of connection settings (the program's ROSTELLA_STORE variable,
// "cache_kib=4096,mmap_bytes=0"; "" is the program's own); the sets run in alternating rounds.
// With --import, then the EXPORT.FIL imported into a new, empty folder (the most while it runs).
//   bench_memory [--names N] [--rounds R] [--import] [--store SETTINGS]... [DIR]
#include <sys/types.h>

#include <chrono>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <string>
#include <thread>
#include <vector>

#include "bench_floor.hpp"
#include "bench_names.hpp"
#include "support/tmux_session.hpp"

namespace fs = std::filesystem;
using namespace rostella;
using bench::Spread;
using testing::TmuxSession;
using namespace std::chrono_literals;

namespace {

// A field of /proc/PID/status in MB ("VmRSS", "VmHWM", "RssAnon", "RssFile"); -1 when gone.
double status_mb(pid_t pid, const std::string& field) {
  std::ifstream in("/proc/" + std::to_string(pid) + "/status");
  std::string line;
  while (std::getline(in, line))
    if (line.rfind(field + ":", 0) == 0) return std::stod(line.substr(field.size() + 1)) / 1024.0;
  return -1;
}

void reset_peak(pid_t pid) {
  std::ofstream("/proc/" + std::to_string(pid) + "/clear_refs") << "5";
}

bool on(const std::vector<std::string>& s, const std::string& text) {
  for (const std::string& l : s)
    if (l.find(text) != std::string::npos) return true;
  return false;
}

// The program in the pane: the only child of the pane's shell.
pid_t program_pid(TmuxSession& t) {
  const std::string shell = t.pane_format("#{pane_pid}");
  for (int tries = 0; tries < 100; ++tries) {
    std::ifstream in("/proc/" + shell + "/task/" + shell + "/children");
    pid_t pid = 0;
    if (in >> pid && pid > 0) return pid;
    std::this_thread::sleep_for(10ms);
  }
  return 0;
}

// The figures of one set of settings, in the order they were first taken.
struct Figures {
  std::vector<std::pair<std::string, Spread>> rows;
  Spread& operator[](const std::string& what) {
    for (auto& [w, v] : rows)
      if (w == what) return v;
    return rows.emplace_back(what, Spread{}).second;
  }
};
struct Run {
  Figures mb, ms;
};

[[noreturn]] void fail(TmuxSession& t, const std::string& what) {
  std::fprintf(stderr, "bench_memory: %s\n%s", what.c_str(), t.dump().c_str());
  std::exit(1);
}

// A key that changes the screen: sent, then waited for until the screen differs.
void step(TmuxSession& t, const std::string& key) {
  const std::vector<std::string> before = t.screen();
  t.key(key);
  if (!t.wait_for([&](const auto& s) { return s != before; }, 10s)) fail(t, "no change after " + key);
}

// Starts the output under the highlight with Enter and waits for its end; its time in ms.
double output(TmuxSession& t, pid_t pid, Run& r, const std::string& name) {
  reset_peak(pid);
  const auto t0 = bench::Steady::now();
  t.key("Enter");
  // "Working..." may come and go between two polls for a short output; the device file's
  // growth shows that it started.
  t.wait_for([](const auto& s) { return on(s, "Working..."); }, 2s);
  if (!t.wait_for([](const auto& s) { return !on(s, "Working..."); }, 600s)) fail(t, name + " did not end");
  const double ms = bench::ms_between(t0, bench::Steady::now());
  r.mb[name + ": most while it ran (VmHWM)"].add(status_mb(pid, "VmHWM"));
  r.mb[name + ": after it (VmRSS)"].add(status_mb(pid, "VmRSS"));
  r.ms[name].add(ms);
  return ms;
}

void quit(TmuxSession& t);

void journey(const fs::path& dir, const std::string& store, std::size_t names, Run& r) {
  TmuxSession::Options o;
  o.fake_time = "";
  o.env = {"ROSTELLA_STORE=" + store};
  fs::remove(dir / "PRINTER.TXT");
  fs::remove(dir / "EXPORT.FIL");
  TmuxSession t(dir, {testing::program("rostella").string()}, o);
  if (!t.wait_for_text("ROSTELLA 1.1", 10s)) fail(t, "no main menu");
  const pid_t pid = program_pid(t);
  if (!pid) fail(t, "no program in the pane");
  t.settle();
  r.mb["main menu at start"].add(status_mb(pid, "VmRSS"));

  // The name list: a dozen finds, each followed by page jumps, fifty in all.
  t.key("Enter");
  if (!t.wait_for_text("Names on File", 10s)) fail(t, "no name list");
  const char* jumps[] = {"PageDown", "PageDown", "PageUp", "PageDown"};
  int jumped = 0;
  for (int find = 0; find < 12; ++find) {
    const std::size_t i = (static_cast<std::size_t>(find) * 7907 + 13) % names;
    std::string last = bench::generated(i).NAM_LAST.str();
    last.erase(last.find_last_not_of(' ') + 1);
    t.type(last);
    if (!t.wait_for_text("Find: " + last.substr(0, 8), 5s)) fail(t, "no find");
    // The list may already stand there: the find's end is the screen at rest.
    const std::vector<std::string> before = t.screen();
    t.key("Enter");
    t.wait_for([&](const auto& s) { return s != before; }, 2s);
    t.settle();
    for (const char* j : jumps) {
      step(t, j);
      ++jumped;
    }
  }
  step(t, "C-PageDown");
  step(t, "C-PageUp");
  jumped += 2;
  t.settle();
  r.mb["name list after 12 finds, " + std::to_string(jumped) + " page jumps"].add(status_mb(pid, "VmRSS"));
  t.escape();
  if (!t.wait_for([](const auto& s) { return !on(s, "Names on File"); }, 5s)) fail(t, "list did not close");
  t.settle();
  r.mb["main menu after the list"].add(status_mb(pid, "VmRSS"));

  // Printing: the phone list, then labels, of every name to the device file.
  t.keys({"Right", "Right", "Right", "Right", "Enter"});
  if (!t.wait_for_text("Phone list", 5s)) fail(t, "no Printing window");
  output(t, pid, r, "phone list");
  for (int i = 0; i < 8; ++i) t.key("Down");
  output(t, pid, r, "labels");
  t.escape();
  if (!t.wait_for([](const auto& s) { return !on(s, "Special Forms"); }, 5s))
    fail(t, "Printing did not close");
  t.settle();
  r.mb["main menu after phone list and labels"].add(status_mb(pid, "VmRSS"));

  // Utilities: the export of every name.
  t.keys({"Right", "Right", "Enter"});
  if (!t.wait_for_text("Export", 5s)) fail(t, "no Utilities window");
  t.type("E");
  output(t, pid, r, "export");
  {
    // The export did its work: a line a name.
    std::ifstream in(dir / "EXPORT.FIL", std::ios::binary);
    std::size_t lines = 0;
    std::string line;
    while (std::getline(in, line)) ++lines;
    if (lines != names) fail(t, "EXPORT.FIL has " + std::to_string(lines) + " lines");
  }
  t.escape();
  t.settle();
  r.mb["main menu after the export"].add(status_mb(pid, "VmRSS"));
  quit(t);
}

void quit(TmuxSession& t) {
  t.escape();
  if (!t.wait_for_text("Quit this? Y/N", 5s)) fail(t, "no quit question");
  t.type("Y");
  if (!t.wait_exit(10s) || t.exit_status() != 0) fail(t, "the program did not end well");
}

// The export's file imported into a new, empty folder.
void import_journey(const fs::path& dir, const std::string& store, std::size_t names, Run& r) {
  const fs::path empty = dir.parent_path() / "import-into-empty";
  fs::remove_all(empty);
  testing::init_data(empty, /*sample=*/false);
  fs::copy_file(dir / "EXPORT.FIL", empty / "IMPORT.FIL");
  TmuxSession::Options o;
  o.fake_time = "";
  o.env = {"ROSTELLA_STORE=" + store};
  TmuxSession t(empty, {testing::program("rostella").string()}, o);
  if (!t.wait_for_text("ROSTELLA 1.1", 10s)) fail(t, "no main menu");
  const pid_t pid = program_pid(t);
  if (!pid) fail(t, "no program in the pane");
  t.settle();
  t.keys({"Right", "Right", "Right", "Right", "Right", "Right", "Enter"});
  if (!t.wait_for_text("Import", 5s)) fail(t, "no Utilities window");
  t.type("I");
  output(t, pid, r, "import into an empty folder");
  if (!t.wait_for_text("Imported " + std::to_string(names) + " Name(s)", 5s))
    fail(t, "the import did not say so");
  t.escape();
  t.settle();
  r.mb["main menu after the import"].add(status_mb(pid, "VmRSS"));
  quit(t);
  fs::remove_all(empty);
}

}  // namespace

int main(int argc, char** argv) {
  std::size_t names = 1'000'000;
  int rounds = 3;
  std::vector<std::string> stores;
  bool with_import = false;
  fs::path base = fs::temp_directory_path() / "rostella-bench-memory";
  for (int i = 1; i < argc; ++i) {
    const std::string a = argv[i];
    if (a == "--names" && i + 1 < argc)
      names = std::stoul(argv[++i]);
    else if (a == "--rounds" && i + 1 < argc)
      rounds = std::stoi(argv[++i]);
    else if (a == "--import")
      with_import = true;
    else if (a == "--store" && i + 1 < argc)
      stores.push_back(argv[++i]);
    else
      base = a;
  }
  if (stores.empty()) stores.push_back("");
  const fs::path dir = base / std::to_string(names);
  if (!bench::prepare(dir, names)) return 1;
  // Every file read once, so that the first round does not pay for the disk.
  {
    std::ifstream in(dir / "NAMES.FIL", std::ios::binary);
    std::vector<char> b(1 << 20);
    while (in.read(b.data(), static_cast<std::streamsize>(b.size()))) {
    }
  }
  std::vector<Run> runs(stores.size());
  for (int round = 0; round < rounds; ++round)
    for (std::size_t s = 0; s < stores.size(); ++s) {
      journey(dir, stores[s], names, runs[s]);
      if (with_import) import_journey(dir, stores[s], names, runs[s]);
      std::fprintf(stderr, "round %d, settings \"%s\" done\n", round + 1, stores[s].c_str());
    }
  std::printf("%zu names, %d rounds, min / median\n", names, rounds);
  for (std::size_t s = 0; s < stores.size(); ++s) {
    std::printf("\nsettings \"%s\"%s\n", stores[s].c_str(), stores[s].empty() ? " (the program's own)" : "");
    for (const auto& [what, v] : runs[s].mb.rows)
      std::printf("  %-52s %7.1f / %7.1f MB\n", what.c_str(), v.min(), v.median());
    for (const auto& [what, v] : runs[s].ms.rows)
      std::printf("  %-52s %7.0f / %7.0f ms\n", what.c_str(), v.min(), v.median());
  }
  return 0;
}
