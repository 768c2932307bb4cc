// The name scan and the category analysis at 1,000,000 names (eight category codes each), each
// beside what SQLite itself takes for the same work in the same run, on the same file with the
// connection settings of the data layer; and how soon each answers an Esc pressed while it reads.
//   - a scan that finds nothing (SCAN_NME, every place flagged) beside SQLite's scan of the same
//     columns in name order with the same test: instr() on the upper-cased, joined fields;
//   - the analysis (ANAL_CAT up to its first page) beside SQLite's count of the same codes: a
//     GROUP BY over the eight columns (the best of two plain forms).
// Runs alternate; min and median of each.
//   bench_scan [--names N] [DIR]   (DIR keeps the generated files; default 1,000,000 names)
#include <sqlite3.h>

#include <algorithm>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <map>
#include <string>
#include <vector>

#include "bench_files.hpp"
#include "bench_floor.hpp"
#include "bench_terminal.hpp"
#include "data/data_files.hpp"
#include "data/indexed_file.hpp"
#include "data/name_keys.hpp"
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

const char* lasts[] = {"Archer", "Bishop", "Carver", "Dalton", "Ellis",  "Fowler", "Gibson", "Hughes",
                       "Ingram", "Jordan", "Keller", "Lowell", "Mercer", "Norris", "Osborn", "Porter"};
const char* givens[] = {"Alice", "Brian", "Chloe", "Derek", "Elena", "Frank", "Grace", "Henry"};
const char* cities[] = {"Riverton", "Lakeside", "Hillcrest", "Fairview", "Oakdale", "Millbrook"};
constexpr int kCodes = 40;    // codes C00..C39 on the names
constexpr int kDefined = 32;  // C00..C31 are categories of CATS.FIL

std::string code(int i) {
  char b[8];
  std::snprintf(b, sizeof b, "C%02d", i);
  return b;
}

NameRecord generated(std::size_t i) {
  NameRecord r;
  r.NAM_TITLE = i % 2 ? "Mr." : "Ms.";
  r.NAM_FIRST = givens[i % std::size(givens)];
  r.NAM_LAST = std::string(lasts[(i * 7919) % std::size(lasts)]) + std::to_string((i * 37) % 49999);
  if (i % 3 == 0) r.NAM_COMPANY = "Firm " + std::to_string(i % 7001);
  r.NAM_ADDR1 = std::to_string(1 + i % 9999) + " High Street";
  if (i % 4 == 0) r.NAM_ADDR2 = "Suite " + std::to_string(i % 300);
  r.NAM_CITY = cities[i % std::size(cities)];
  r.NAM_STATE = "WY";
  r.NAM_ZIP = std::to_string(10000 + (i * 11) % 89999);
  r.NAM_COUNTRY = i % 5 == 0 ? "Canada" : "";
  for (std::size_t k = 0; k < 8; ++k) r.NAM_CATS[k] = code(static_cast<int>((i * 13 + k * 5) % kCodes));
  r.NAM_CHANGED = 80000 + static_cast<std::int32_t>(i % 5000);
  fix_keys(r);
  return r;
}

bool prepare(const fs::path& dir, std::size_t n) {
  std::error_code ec;
  fs::create_directories(dir, ec);
  if (fs::exists(dir / "NAMES.FIL")) {
    DataFiles files;
    if (open_data_files(files, dir).ok && files.names_file.count() == static_cast<std::int64_t>(n))
      return true;
  }
  if (!bench::new_data_files(dir)) return false;
  DataFiles files;
  if (const OpenDataResult r = open_data_files(files, dir); !r.ok) {
    std::fprintf(stderr, "open: %s\n", r.message().c_str());
    return false;
  }
  for (int c = 0; c < kDefined; ++c) {
    CatRecord cat;
    cat.CAT_CODE = code(c);
    cat.CAT_DESC = "Category " + code(c);
    if (!files.cats_file.add(cat)) return false;
  }
  std::fprintf(stderr, "generating %zu names in %s ...\n", n, dir.c_str());
  bench::must(files.names_file.begin_batch(20000), "begin_batch", files.names_file.error_text());
  for (std::size_t i = 0; i < n; ++i)
    if (!files.names_file.add(generated(i))) {
      std::fprintf(stderr, "add: %s\n", files.names_file.error_text().c_str());
      return false;
    }
  bench::must(files.names_file.end_batch(), "end_batch", files.names_file.error_text());
  return true;
}

std::string plan(sqlite3* db, const std::string& sql) {
  sqlite3_stmt* s = nullptr;
  sqlite3_prepare_v2(db, ("EXPLAIN QUERY PLAN " + sql).c_str(), -1, &s, nullptr);
  std::string out;
  while (sqlite3_step(s) == SQLITE_ROW) {
    if (!out.empty()) out += "; ";
    out += reinterpret_cast<const char*>(sqlite3_column_text(s, 3));
  }
  sqlite3_finalize(s);
  return out;
}

// The joined, upper-cased fields of every flagged place, as the scan builds its search text.
const std::string kJoined =
    "upper(NAM_FIRST || NAM_LAST || NAM_COMPANY || NAM_ADDR1 || NAM_ADDR2 || NAM_CITY || NAM_STATE || "
    "NAM_ZIP ||"
    " NAM_COUNTRY || NAM_CATS1 || NAM_CATS2 || NAM_CATS3 || NAM_CATS4 || NAM_CATS5 || NAM_CATS6 || NAM_CATS7 "
    "||"
    " NAM_CATS8)";
const std::string kScanSql =
    "SELECT rowid, * FROM names WHERE instr(" + kJoined + ", 'QXZJ') > 0 ORDER BY NAM_NAMEKEY, rowid";

double sqlite_scan(sqlite3* db, std::size_t& found) {
  sqlite3_stmt* s = nullptr;
  sqlite3_prepare_v2(db, kScanSql.c_str(), -1, &s, nullptr);
  const auto t0 = Steady::now();
  found = 0;
  while (sqlite3_step(s) == SQLITE_ROW) ++found;
  const double ms = ms_between(t0, Steady::now());
  sqlite3_finalize(s);
  return ms;
}

const std::string kGroupUnion = [] {
  std::string s = "SELECT c, count(*) FROM (";
  for (int k = 1; k <= 8; ++k)
    s += (k > 1 ? " UNION ALL " : "") + std::string("SELECT NAM_CATS") + std::to_string(k) +
         " AS c FROM names";
  return s + ") WHERE c <> '' GROUP BY c ORDER BY c";
}();

// SQLite's count of the codes: the union of the eight columns grouped once, or each column
// grouped on its own and the eight counts added; the faster of the two.
double sqlite_group_by(sqlite3* db, bool per_column, std::map<std::string, long>& counts) {
  counts.clear();
  const auto t0 = Steady::now();
  auto run = [&](const std::string& sql) {
    sqlite3_stmt* s = nullptr;
    sqlite3_prepare_v2(db, sql.c_str(), -1, &s, nullptr);
    while (sqlite3_step(s) == SQLITE_ROW)
      counts[reinterpret_cast<const char*>(sqlite3_column_text(s, 0))] += sqlite3_column_int64(s, 1);
    sqlite3_finalize(s);
  };
  if (per_column) {
    for (int k = 1; k <= 8; ++k) {
      const std::string col = "NAM_CATS" + std::to_string(k);
      run("SELECT " + col + ", count(*) FROM names WHERE " + col + " <> '' GROUP BY " + col);
    }
  } else {
    run(kGroupUnion);
  }
  return ms_between(t0, Steady::now());
}

struct Stats {
  std::vector<double> v;
  double min() const { return *std::min_element(v.begin(), v.end()); }
  double median() const {
    std::vector<double> s = v;
    std::sort(s.begin(), s.end());
    return s[s.size() / 2];
  }
};

void report(const char* what, const Stats& ours, const Stats& floor, const char* floor_name) {
  std::printf(
      "%-40s ours min %9.1f ms median %9.1f ms | %s min %9.1f ms median %9.1f ms | ratio %.2f / %.2f\n", what,
      ours.min(), ours.median(), floor_name, floor.min(), floor.median(), ours.min() / floor.min(),
      ours.median() / floor.median());
}

}  // namespace

int main(int argc, char** argv) {
  std::size_t n = 1000000;
  fs::path dir;
  for (int i = 1; i < argc; ++i) {
    if (std::strcmp(argv[i], "--names") == 0 && i + 1 < argc)
      n = std::stoul(argv[++i]);
    else
      dir = argv[i];
  }
  if (dir.empty()) dir = fs::temp_directory_path() / "rostella-bench-scan";
  dir /= std::to_string(n);
  if (!prepare(dir, n)) return 1;

  BenchTerminal term;
  SystemClock clock;
  Screen screen(term, clock);
  App app(screen, clock);
  if (const OpenDataResult r = open_data_files(app, dir); !r.ok) {
    std::fprintf(stderr, "open: %s\n", r.message().c_str());
    return 1;
  }
  sqlite3* db = bench::open_floor(dir / "NAMES.FIL");
  std::printf("SQLite's scan: %s\n", plan(db, kScanSql).c_str());

  // The scan: every place flagged, a term no name holds.
  for (Text<1>* f : {&app.SCAN_IN_NAME, &app.SCAN_IN_COMPANY, &app.SCAN_IN_ADDRESS, &app.SCAN_IN_CITY,
                     &app.SCAN_IN_STATE, &app.SCAN_IN_ZIP, &app.SCAN_IN_COUNTRY, &app.SCAN_IN_CATS})
    *f = "Y";
  app.SCAN_TERM1 = "QXZJ";
  auto scan = [&] {
    app.SCAN_ON = 1;
    app.SCAN_AFTER = 0;
    const auto t0 = Steady::now();
    SCAN_NME(app);
    const double ms = ms_between(t0, Steady::now());
    if (app.STATUS_MESSAGE.clipped() != "No names found") std::fprintf(stderr, "the scan found a name\n");
    return ms;
  };
  // The analysis up to its first page (the wait for a key, where it is left with Esc).
  Steady::time_point shown;
  term.on_idle = [&] {
    shown = Steady::now();
    term.events.push_back({key::Esc});
  };
  auto analysis = [&] {
    const auto t0 = Steady::now();
    ANAL_CAT(app);
    return ms_between(t0, shown);
  };

  // Warm: both read the same file through the same page cache of the system.
  std::size_t found = 0;
  scan();
  sqlite_scan(db, found);
  Stats ours_scan, floor_scan, ours_count, floor_union, floor_columns;
  std::map<std::string, long> counts;
  for (int i = 0; i < 3; ++i) {
    ours_scan.v.push_back(scan());
    floor_scan.v.push_back(sqlite_scan(db, found));
    if (found != 0) std::fprintf(stderr, "SQLite's scan found %zu\n", found);
    ours_count.v.push_back(analysis());
    floor_union.v.push_back(sqlite_group_by(db, false, counts));
    floor_columns.v.push_back(sqlite_group_by(db, true, counts));
  }
  if (counts.size() != kCodes) std::fprintf(stderr, "SQLite counted %zu codes\n", counts.size());
  char what[80];
  std::snprintf(what, sizeof what, "scan finding nothing, %zu names", n);
  report(what, ours_scan, floor_scan, "SQLite instr scan");
  std::snprintf(what, sizeof what, "analysis, %zu names x 8 codes", n);
  const bool by_column = floor_columns.min() < floor_union.min();
  report(what, ours_count, by_column ? floor_columns : floor_union,
         by_column ? "SQLite GROUP BY per column" : "SQLite GROUP BY of the union");
  std::printf("%-40s GROUP BY of the union min %.1f ms, per column min %.1f ms\n", "", floor_union.min(),
              floor_columns.min());

  // Esc pressed while each reads: from the moment the key is there to its being read, and to
  // the end once Y is answered.
  auto esc_during = [&](const char* what, auto&& run, int after_ms) {
    Stats answer, gone;
    for (int i = 0; i < 3; ++i) {
      term.on_idle = nullptr;
      const auto press = Steady::now() + std::chrono::milliseconds(after_ms);
      term.events.clear();
      term.events.push_back({key::Esc, press});
      term.events.push_back({'Y', press});
      term.first_read_of_held = {};
      run();
      const auto end = Steady::now();
      if (term.first_read_of_held == Steady::time_point{}) {
        std::printf("%-40s the Esc was not read while it ran\n", what);
        return;
      }
      answer.v.push_back(ms_between(press, term.first_read_of_held));
      gone.v.push_back(ms_between(press, end));
    }
    std::printf("%-40s Esc read after min %.3f ms median %.3f ms; left after min %.3f ms median %.3f ms\n",
                what, answer.min(), answer.median(), gone.min(), gone.median());
  };
  // Pressed a third of the way through each.
  esc_during(
      "Esc during the scan",
      [&] {
        app.SCAN_ON = 1;
        SCAN_NME(app);
      },
      static_cast<int>(ours_scan.min() / 3));
  esc_during(
      "Esc during the analysis", [&] { ANAL_CAT(app); }, static_cast<int>(ours_count.min() / 3));
  sqlite3_close(db);
  return 0;
}
