// The bulk runs over the names: the change of categories (REV_CATS, "A" to "C") and the mass
// name delete (NAME_DEL, category "A") of half of 1,000,000 names, each beside SQLite's own
// UPDATE / DELETE of the same names on the same file in the same run (bench/sqlite_floor.c, the
// connection settings of a bulk run: WAL, synchronous FULL, the batch's page cache and
// checkpoints, the memory map); beside a second floor for what the order costs: plain SQLite
// doing the same work in the runs' order, the name key walked and each selected record rewritten
// or deleted by its record number; and how soon Esc is answered in the middle of each run (from
// the key to "Quit this? Y/N" presented on the screen).
// Every run starts from a fresh copy of the same file, warm in the page cache; ours and the
// floor alternate; each figure is the min and the median of the rounds.
//   bench_bulk_names [--names N] [--rounds R] [--only change|delete] [--esc K] [--esc-at S]... [DIR]
// (DIR keeps the generated file; K Esc points spread over the floor's time, 2 when not given;
// each --esc-at an Esc S seconds into the run instead: 5.05 falls into the first batch's commit)
#include <fcntl.h>
#include <sqlite3.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstring>
#include <ctime>
#include <filesystem>
#include <string>
#include <vector>

#include "bench_files.hpp"
#include "bench_floor.hpp"
#include "bench_terminal.hpp"
#include "data/data_files.hpp"
#include "data/name_keys.hpp"
#include "platform/clock.hpp"
#include "procedures/catalogue.hpp"
#include "screen/screen.hpp"
#include "system/app.hpp"

namespace fs = std::filesystem;
using namespace rostella;
using bench::BenchTerminal;
using bench::must;
using bench::Spread;
using bench::Steady;

namespace {

const LocalDateTime kNow{2026, 6, 15, 10 * 360000};
const char* const kFiles[] = {"NAMES.FIL", "CATS.FIL", "DATES.FIL", "SETUP.FIL"};

// The names the runs change, in the order the runs meet them: the name key walked (its index
// holds the record number, so it gives the order of the key and then the record number).
const char* const kInNameOrder =
    "SELECT rowid FROM names INDEXED BY names_NAM_NAMEKEY WHERE NAM_CATS1 = 'A' ORDER BY NAM_NAMEKEY, rowid";

double seconds_since(Steady::time_point t0) {
  return std::chrono::duration<double>(Steady::now() - t0).count();
}

double cpu_seconds() {
  timespec ts{};
  ::clock_gettime(CLOCK_PROCESS_CPUTIME_ID, &ts);
  return static_cast<double>(ts.tv_sec) + static_cast<double>(ts.tv_nsec) / 1e9;
}

// n names, every other one in category "A" (the others "B"), with a few dates tied to names of
// "B" so that the delete's check of each name's dates reads a file that holds some.
void prepare(const fs::path& master, int n) {
  fs::create_directories(master);
  {
    DataFiles files;
    if (open_data_files(files, master).ok && files.names_file.count() == n) return;
  }
  must(bench::new_data_files(master), "create", master.string());
  DataFiles files;
  must(open_data_files(files, master).ok, "open", master.string());
  std::fprintf(stderr, "generating %d names in %s ...\n", n, master.c_str());
  for (const char* code : {"A", "B", "C"}) {
    CatRecord c;
    c.CAT_CODE = code;
    c.CAT_DESC = std::string("Category ") + code;
    must(files.cats_file.add(c), "add category", files.cats_file.error_text());
  }
  must(files.names_file.begin_batch(), "begin batch", files.names_file.error_text());
  for (int i = 0; i < n; ++i) {
    NameRecord r;
    r.NAM_LAST = "Last" + std::to_string((static_cast<long long>(i) * 7919) % n);
    r.NAM_FIRST = "First" + std::to_string(i % 97);
    r.NAM_ADDR1 = std::to_string(i % 9999) + " Main Street";
    r.NAM_CITY = "Springfield";
    r.NAM_ZIP = std::to_string(10000 + i % 89999);
    r.NAM_CATS[0] = i % 2 ? "A" : "B";
    r.NAM_CATS[1] = "X";
    r.NAM_CHANGED = 80000;
    fix_keys(r);
    must(files.names_file.add(r), "add", files.names_file.error_text());
    if (i % 2 == 0 && i % 1000 == 0) {
      DateRecord d;
      d.DAT_NAMEPTR = files.names_file.record_number();
      d.DAT_KIND = "D";
      d.DAT_MONTH = "07";
      d.DAT_DAY = "04";
      d.DAT_LINE1 = "Birthday";
      must(files.dates_file.add(d), "add date", files.dates_file.error_text());
    }
  }
  must(files.names_file.end_batch(), "end_batch", files.names_file.error_text());
}

// The master's files copied into work, on the disk and in the page cache, with no journal left.
void fresh_copy(const fs::path& master, const fs::path& work) {
  fs::create_directories(work);
  for (const char* f : kFiles) {
    for (const char* suffix : {"-wal", "-shm"}) fs::remove(work / (std::string(f) + suffix));
    fs::copy_file(master / f, work / f, fs::copy_options::overwrite_existing);
    const int fd = ::open((work / f).c_str(), O_RDONLY);
    must(fd >= 0 && ::fsync(fd) == 0, "fsync", (work / f).string());
    ::close(fd);
  }
}

// One of our runs: the procedure with its keys typed ahead (and, when esc_at is set, Esc and N
// held until that moment), timed up to the names file closed (its WAL checkpointed).
struct Ours {
  double seconds = 0;
  double cpu_seconds = 0;  // the process's CPU time meanwhile: less swayed by a loaded machine
  double esc_ms = -1;      // from the Esc to the question on the screen
  std::string status;
};

Ours run_ours(const fs::path& work, void (*procedure)(App&), const char* category, const std::string& keys,
              double esc_after = -1) {
  FixedClock clock(kNow);
  BenchTerminal term;
  Screen screen(term, clock);
  App app(screen, clock);
  must(open_data_files(app, work).ok, "open", work.string());
  app.set.SET_CATEGORY = category;
  for (char k : keys) term.events.push_back({k == '\n' ? key::Enter : static_cast<KeyCode>(k)});
  const double cpu0 = cpu_seconds();
  const Steady::time_point t0 = Steady::now();
  Steady::time_point esc_time{};
  if (esc_after >= 0) {
    esc_time = t0 + std::chrono::microseconds(static_cast<long long>(esc_after * 1e6));
    term.events.push_back({key::Esc, esc_time});
    term.events.push_back({'N'});  // the answer, read once the question waits for it
  }
  procedure(app);
  app.names_file.close();
  Ours o;
  o.seconds = seconds_since(t0);
  o.cpu_seconds = cpu_seconds() - cpu0;
  if (esc_after >= 0) o.esc_ms = bench::ms_between(esc_time, term.shown_after_held);
  o.status = app.STATUS_MESSAGE.clipped();
  return o;
}

// The floor on a copy, without our kept count's triggers (as the store's floor), with a bulk
// writer's connection settings, after an untimed read of every row: the statement alone
// (walk_write empty), or in name order, the name key walked by `sql` and walk_write run for each
// record number it gives.
double run_floor(const fs::path& work, const std::string& sql, long long expected_rows,
                 const std::string& walk_write = "") {
  sqlite3* db = nullptr;
  sqlite3_open((work / "NAMES.FIL").c_str(), &db);
  must(sqlite3_exec(db, "DROP TRIGGER names_counted_add; DROP TRIGGER names_counted_remove", nullptr, nullptr,
                    nullptr) == SQLITE_OK,
       "drop triggers", sqlite3_errmsg(db));
  sqlite3_close(db);
  std::vector<std::string> args{walk_write.empty() ? "exec" : "walk", (work / "NAMES.FIL").string(),
                                bench::floor_settings(true), "SELECT * FROM names", sql};
  if (!walk_write.empty()) args.push_back(walk_write);
  double seconds = 0;
  long long rows = 0;
  std::sscanf(bench::run_floor(args).c_str(), "%lf %lld", &seconds, &rows);
  must(rows == expected_rows, "the floor changed", std::to_string(rows) + " rows");
  return seconds;
}

struct Job {
  const char* what;
  void (*procedure)(App&);
  const char* category;
  const char* keys;
  const char* status;
  const char* sql;
  const char* by_rowid;  // the same write of one record, ?1, for the floor in name order
};

}  // namespace

int main(int argc, char** argv) {
  std::setvbuf(stdout, nullptr, _IOLBF, 0);
  int names = 1000000;
  int rounds = 3;
  std::string only;  // "change" or "delete": that run alone
  int esc_points = 2;
  std::vector<double> esc_at;  // seconds into the run, in place of the spread points
  fs::path dir = fs::temp_directory_path() / "rostella-bench-bulk";
  for (int i = 1; i < argc; ++i) {
    if (std::strcmp(argv[i], "--names") == 0 && i + 1 < argc)
      names = std::atoi(argv[++i]);
    else if (std::strcmp(argv[i], "--rounds") == 0 && i + 1 < argc)
      rounds = std::atoi(argv[++i]);
    else if (std::strcmp(argv[i], "--only") == 0 && i + 1 < argc)
      only = argv[++i];
    else if (std::strcmp(argv[i], "--esc") == 0 && i + 1 < argc)
      esc_points = std::max(1, std::atoi(argv[++i]));
    else if (std::strcmp(argv[i], "--esc-at") == 0 && i + 1 < argc)
      esc_at.push_back(std::atof(argv[++i]));
    else
      dir = argv[i];
  }
  const fs::path master = dir / ("master-" + std::to_string(names));
  const fs::path work = dir / "work";
  prepare(master, names);
  const long long half = names / 2;
  const std::string half_text = std::to_string(half);
  const Job jobs[] = {
      {"change of categories (A to C)", REV_CATS, "", "A\nC\nY\n", "Revised ",
       "UPDATE names SET NAM_CATS1 = 'C' WHERE NAM_CATS1 = 'A'",
       "UPDATE names SET NAM_CATS1 = 'C' WHERE rowid = ?1"},
      {"mass name delete (category A)", NAME_DEL, "A", "Y\n", "Deleted ",
       "DELETE FROM names WHERE NAM_CATS1 = 'A'", "DELETE FROM names WHERE rowid = ?1"},
  };
  std::printf("SQLite %s, %d names, half of them changed or deleted, %d rounds\n", sqlite3_libversion(),
              names, rounds);
  for (const Job& j : jobs) {
    if (!only.empty() && std::string(j.what).find(only) == std::string::npos) continue;
    Spread ours, ours_cpu, floor, in_order;
    const std::string status = std::string(j.status) + half_text + " Names";
    for (int r = 0; r < rounds; ++r) {
      fresh_copy(master, work);
      const Ours o = run_ours(work, j.procedure, j.category, j.keys);
      must(o.status == status, j.what, o.status);
      ours.add(o.seconds);
      ours_cpu.add(o.cpu_seconds);
      fresh_copy(master, work);
      floor.add(run_floor(work, j.sql, half));
      fresh_copy(master, work);
      in_order.add(run_floor(work, kInNameOrder, half, j.by_rowid));
    }
    bench::print_row(j.what, ours, floor, "s");
    bench::print_row("  beside the same in name order", ours, in_order, "s");
    std::printf("%-44s CPU time of ours %.2f / %.2f s\n", j.what, ours_cpu.min(), ours_cpu.median());
    // Esc at k points spread evenly over the floor's time (a third and two thirds when 2):
    // answered how soon?
    std::vector<double> points = esc_at;
    for (int k = 1; points.empty() || (esc_at.empty() && k <= esc_points); ++k)
      points.push_back(floor.min() * k / (esc_points + 1));
    Spread esc;
    std::printf("%-44s Esc at", j.what);
    for (double at : points) {
      fresh_copy(master, work);
      const Ours o = run_ours(work, j.procedure, j.category, j.keys, at);
      must(o.status == status, j.what, o.status);
      esc.add(o.esc_ms);
      std::printf(" %.2f s: %.1f ms,", at, o.esc_ms);
    }
    std::printf(" the most %.1f ms\n", esc.max());
  }
  return 0;
}
