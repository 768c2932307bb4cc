// The date runs of the Utilities window on a dates file of 1,000,000 dates (100,000 with
// --quick): the date deletes of every one of them, and the mass add of a year of every day, each
// beside SQLite's own statement doing the same work on a copy of the same file in the same run
// (a DELETE of the same dates; an INSERT of the same 365 rows in one transaction), with the
// connection settings of a bulk run (WAL, synchronous = FULL, the bulk writer's page cache, memory
// map and checkpoint interval); and how soon Esc stops a delete run. Each round works on a fresh
// copy of the generated file, read once first so that both start warm; ours and the floor
// alternate; min and median of the rounds.
//   bench_bulk_dates [--quick] [--rounds N] [--esc-at S]... [DIR]   (DIR keeps the generated file
// between runs; each --esc-at adds a delete run with Esc pressed S seconds in, answered Y: how soon
// "Quit this? Y/N" is on the screen, and how soon the run has stopped)
#include <sqlite3.h>

#include <algorithm>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "bench_files.hpp"
#include "bench_floor.hpp"
#include "bench_terminal.hpp"
#include "data/data_files.hpp"
#include "data/day_serial.hpp"
#include "platform/clock.hpp"
#include "procedures/catalogue.hpp"
#include "screen/screen.hpp"
#include "system/app.hpp"

namespace fs = std::filesystem;
using namespace rostella;
using bench::BenchTerminal;
using bench::ms_between;
using bench::Steady;

namespace {

const LocalDateTime kNow{2026, 6, 15, 10 * 360000};

// n yearly dates flagged for the mass delete, spread evenly over the year, a third of them tied
// to no name (the run deletes them all: no category, no tied name).
bool prepare(const fs::path& dir, int dates) {
  std::error_code ec;
  fs::create_directories(dir, ec);
  {
    DataFiles wa;
    if (open_data_files(wa, dir).ok && wa.dates_file.count() == dates) return true;
  }
  if (!bench::new_data_files(dir)) return false;
  DataFiles wa;
  if (!open_data_files(wa, dir).ok) return false;
  std::fprintf(stderr, "generating %d dates in %s ...\n", dates, dir.c_str());
  if (!wa.dates_file.begin_batch()) return false;
  const std::int32_t jan1 = day_serial(2027, 1, 1);
  for (int i = 0; i < dates; ++i) {
    const YearMonthDay md =
        date_from_serial(jan1 + static_cast<std::int32_t>((static_cast<long long>(i) * 365) / dates));
    DateRecord d;
    d.DAT_NAMEPTR = i % 3 == 0 ? 0 : 1 + i % 1000;
    d.DAT_KIND = "D";
    d.DAT_MONTH = two_digits(md.month);
    d.DAT_DAY = two_digits(md.day);
    d.DAT_LINE1 = "Series " + std::to_string(i % 97);
    d.DAT_MASSDEL = "Y";
    if (!wa.dates_file.add(d)) return false;
  }
  return wa.dates_file.end_batch();
}

// A fresh copy of the generated files in work/, read once so that the run starts warm.
bool fresh_copy(const fs::path& from, const fs::path& work) {
  std::error_code ec;
  fs::remove_all(work, ec);
  fs::create_directories(work, ec);
  for (const char* f : {"NAMES.FIL", "CATS.FIL", "DATES.FIL", "SETUP.FIL"}) {
    fs::copy_file(from / f, work / f, ec);
    if (ec) return false;
    std::ifstream in(work / f, std::ios::binary);
    static char buf[1 << 16];
    while (in.read(buf, sizeof buf)) {
    }
  }
  return true;
}

struct Figures {
  std::vector<double> ms;
  void add(double x) { ms.push_back(x); }
  double min() const { return *std::min_element(ms.begin(), ms.end()); }
  double median() const {
    std::vector<double> s = ms;
    std::sort(s.begin(), s.end());
    return s[s.size() / 2];
  }
};

void print(const std::string& what, const Figures& ours, const Figures* floor) {
  if (floor)
    std::printf("%-44s %10.1f %10.1f %10.1f %10.1f %5.2f / %.2f\n", what.c_str(), ours.min(), ours.median(),
                floor->min(), floor->median(), ours.min() / floor->min(), ours.median() / floor->median());
  else
    std::printf("%-44s %10.1f %10.1f\n", what.c_str(), ours.min(), ours.median());
}

// A whole App over dir with the benchmark terminal and a fixed clock, set for the date deletes
// of every month, no year, no category.
struct Bench {
  explicit Bench(const fs::path& dir) : clock(kNow), screen(term, clock), app(screen, clock) {
    if (!open_data_files(app, dir).ok) throw std::runtime_error("open " + dir.string());
    app.set.SET_FROM_MONTH = 1;
    app.set.SET_TO_MONTH = 12;
    app.set.SET_FROM_YEAR = "";
    app.set.SET_CATEGORY = "";
  }
  BenchTerminal term;
  FixedClock clock;
  Screen screen;
  App app;
};

bool exec(sqlite3* db, const char* sql) {
  char* err = nullptr;
  if (sqlite3_exec(db, sql, nullptr, nullptr, &err) == SQLITE_OK) return true;
  std::fprintf(stderr, "floor: %s\n", err ? err : "failed");
  sqlite3_free(err);
  return false;
}

double ours_delete(const fs::path& work, int dates) {
  Bench b(work);
  b.app.NAME_LIST_MODE = NAME_LIST_DATE_DELETES;
  const auto t0 = Steady::now();
  DATE_DEL(b.app);
  const double ms = ms_between(t0, Steady::now());
  if (b.app.STATUS_MESSAGE.clipped() != "Deleted " + std::to_string(dates) + " record(s)")
    std::fprintf(stderr, "ours: %s\n", b.app.STATUS_MESSAGE.clipped().c_str());
  return ms;
}

// The same dates: the yearly dates of every month, flagged Y.
double floor_delete(const fs::path& work, int dates) {
  sqlite3* db = bench::open_floor(work / "DATES.FIL", true);
  const auto t0 = Steady::now();
  exec(db,
       "BEGIN IMMEDIATE; DELETE FROM dates WHERE DAT_KIND = 'D' AND DAT_MONTH BETWEEN '01' AND '12' AND "
       "DAT_YEAR = '' AND DAT_MASSDEL = 'Y'; COMMIT;");
  const double ms = ms_between(t0, Steady::now());
  if (sqlite3_changes(db) != dates) std::fprintf(stderr, "floor: %d deleted\n", sqlite3_changes(db));
  sqlite3_close(db);
  return ms;
}

// From Esc pressed, `after` seconds into a delete run, to the question on the screen and to the run
// stopped by the Y that answers it.
struct EscTimes {
  double asked_ms = 0, stopped_ms = 0;
};
EscTimes ours_esc(const fs::path& work, double after = 0.5) {
  Bench b(work);
  b.app.NAME_LIST_MODE = NAME_LIST_DATE_DELETES;
  const auto pressed = Steady::now() + std::chrono::microseconds(static_cast<long long>(after * 1e6));
  b.term.events.push_back({key::Esc, pressed});
  b.term.events.push_back({'Y'});
  DATE_DEL(b.app);
  return {ms_between(pressed, b.term.shown_after_held), ms_between(pressed, Steady::now())};
}

// Every day of the year into the file: start 01/01, end 12/31, B = 8.
double ours_add(const fs::path& work) {
  Bench b(work);
  for (char c : std::string("01011231")) b.term.events.push_back({static_cast<unsigned char>(c)});
  b.term.events.push_back({key::Enter});
  b.term.events.push_back({'8'});
  b.term.events.push_back({key::Enter});
  for (char c : std::string("Every day")) b.term.events.push_back({static_cast<unsigned char>(c)});
  Steady::time_point t0{};
  b.term.on_idle = [&] {  // the keys typed, Shift-Enter starts the run
    t0 = Steady::now();
    b.term.events.push_back({key::ShiftEnter});
    b.term.on_idle = nullptr;
  };
  MASS_DTE(b.app);
  const double ms = ms_between(t0, Steady::now());
  if (b.app.STATUS_MESSAGE.clipped() != "Added 365 date record(s)")
    std::fprintf(stderr, "ours: %s\n", b.app.STATUS_MESSAGE.clipped().c_str());
  return ms;
}

// The same 365 rows, key bytes and all, in one transaction.
double floor_add(const fs::path& work) {
  // The rows as ours stores them: every column of a record as the codec writes it.
  std::vector<DateRecord> rows;
  for (std::int32_t s = day_serial(2026, 1, 1); s <= day_serial(2026, 12, 31); ++s) {
    const YearMonthDay md = date_from_serial(s);
    DateRecord d;
    d.DAT_KIND = "D";
    d.DAT_MONTH = two_digits(md.month);
    d.DAT_DAY = two_digits(md.day);
    d.DAT_YEAR = "26";
    d.DAT_LINE1 = "Every day";
    d.DAT_MASSDEL = "Y";
    d.DAT_CHANGED = day_serial(2026, 6, 15);
    rows.push_back(d);
  }
  sqlite3* db = bench::open_floor(work / "DATES.FIL", true);
  sqlite3_stmt* s = nullptr;
  sqlite3_prepare_v2(
      db,
      "INSERT INTO dates (DAT_NAMEPTR, DAT_KIND, DAT_MONTH, DAT_DAY, DAT_TIME, DAT_YEAR, DAT_SPARE, "
      "DAT_LINE1, DAT_LINE2, DAT_MASSDEL, DAT_CHANGED, DAT_NOTES, DAT_NAMEKEY, DAT_DATEKEY) "
      "VALUES (0, ?, ?, ?, 0, ?, 0, ?, '', ?, ?, '', ?, ?)",
      -1, &s, nullptr);
  std::vector<std::string> name_keys, date_keys;
  for (const DateRecord& d : rows) {
    name_keys.push_back(DatesFile::key_bytes(DateKey::Name, d));
    date_keys.push_back(DatesFile::key_bytes(DateKey::Date, d));
  }
  const auto t0 = Steady::now();
  exec(db, "BEGIN IMMEDIATE");
  for (std::size_t i = 0; i < rows.size(); ++i) {
    const DateRecord& d = rows[i];
    const std::string kind = d.DAT_KIND.clipped(), month = d.DAT_MONTH.str(), day = d.DAT_DAY.str(),
                      year = d.DAT_YEAR.str(), line1 = d.DAT_LINE1.clipped(), flag = d.DAT_MASSDEL.str();
    sqlite3_bind_text(s, 1, kind.c_str(), -1, SQLITE_TRANSIENT);
    sqlite3_bind_text(s, 2, month.c_str(), -1, SQLITE_TRANSIENT);
    sqlite3_bind_text(s, 3, day.c_str(), -1, SQLITE_TRANSIENT);
    sqlite3_bind_text(s, 4, year.c_str(), -1, SQLITE_TRANSIENT);
    sqlite3_bind_text(s, 5, line1.c_str(), -1, SQLITE_TRANSIENT);
    sqlite3_bind_text(s, 6, flag.c_str(), -1, SQLITE_TRANSIENT);
    sqlite3_bind_int(s, 7, d.DAT_CHANGED);
    sqlite3_bind_blob(s, 8, name_keys[i].data(), static_cast<int>(name_keys[i].size()), SQLITE_TRANSIENT);
    sqlite3_bind_blob(s, 9, date_keys[i].data(), static_cast<int>(date_keys[i].size()), SQLITE_TRANSIENT);
    if (sqlite3_step(s) != SQLITE_DONE) std::fprintf(stderr, "floor: %s\n", sqlite3_errmsg(db));
    sqlite3_reset(s);
  }
  exec(db, "COMMIT");
  const double ms = ms_between(t0, Steady::now());
  sqlite3_finalize(s);
  sqlite3_close(db);
  return ms;
}

}  // namespace

int main(int argc, char** argv) {
  int dates = 1000000;
  int rounds = 3;
  std::vector<double> esc_at;
  fs::path dir = fs::temp_directory_path() / "rostella-bench-bulk-dates";
  for (int i = 1; i < argc; ++i) {
    if (std::strcmp(argv[i], "--quick") == 0)
      dates = 100000;
    else if (std::strcmp(argv[i], "--rounds") == 0 && i + 1 < argc)
      rounds = std::max(1, std::atoi(argv[++i]));
    else if (std::strcmp(argv[i], "--esc-at") == 0 && i + 1 < argc)
      esc_at.push_back(std::atof(argv[++i]));
    else
      dir = argv[i];
  }
  const fs::path master = dir / std::to_string(dates);
  const fs::path work = dir / "work";
  if (!prepare(master, dates)) {
    std::fprintf(stderr, "could not generate the dates\n");
    return 1;
  }
  Figures del, del_floor, add, add_floor, esc;
  for (int r = 0; r < rounds; ++r) {
    if (!fresh_copy(master, work)) return 1;
    del.add(ours_delete(work, dates));
    if (!fresh_copy(master, work)) return 1;
    del_floor.add(floor_delete(work, dates));
    if (!fresh_copy(master, work)) return 1;
    esc.add(ours_esc(work).stopped_ms);
    add.add(ours_add(work));
    add_floor.add(floor_add(work));
  }
  std::printf("%-44s %10s %10s %10s %10s %s\n", "operation (ms)", "ours min", "median", "SQLite min",
              "median", "ratio min / median");
  const std::string n = std::to_string(dates);
  print("date deletes, all " + n + " dates", del, &del_floor);
  print("add dates, every day of a year, to " + n, add, &add_floor);
  print("date deletes: Esc pressed -> run stopped", esc, nullptr);
  if (!esc_at.empty()) {
    double most = 0;
    std::printf("date deletes: Esc pressed at");
    for (double at : esc_at) {
      if (!fresh_copy(master, work)) return 1;
      const EscTimes t = ours_esc(work, at);
      most = std::max(most, t.asked_ms);
      std::printf(" %.2f s: asked %.1f ms, stopped %.1f ms,", at, t.asked_ms, t.stopped_ms);
    }
    std::printf(" asked within %.1f ms at the most\n", most);
  }
  return 0;
}
