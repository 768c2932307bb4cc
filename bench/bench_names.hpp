// What the benchmarks over many names share: the generated names and their data files, an App
// over them, the min and median of rounds and their report beside a floor, a plain SQLite
// SELECT of some columns in name order written to a file (the floor of the outputs that write
// every selected name), and the resident memory as top shows it.
#pragma once

#include <sqlite3.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <functional>
#include <string>
#include <thread>
#include <vector>

#include "bench_files.hpp"
#include "bench_floor.hpp"
#include "bench_terminal.hpp"
#include "data/data_files.hpp"
#include "data/indexed_file.hpp"
#include "data/name_keys.hpp"
#include "platform/clock.hpp"
#include "screen/screen.hpp"
#include "system/app.hpp"

namespace rostella::bench {

namespace fs = std::filesystem;

inline const char* const kLasts[] = {"Archer", "Bishop", "Carver", "Dalton", "Ellis",  "Fowler",
                                     "Gibson", "Hughes", "Ingram", "Jordan", "Keller", "Lowell",
                                     "Mercer", "Norris", "Osborn", "Porter"};
inline const char* const kGivens[] = {"Alice", "Brian", "Chloe", "Derek", "Elena", "Frank", "Grace", "Henry"};

// Name i: every name has a changed date (a pass delivers it) and a full address block; stored
// form (key substitutions made).
inline NameRecord generated(std::size_t i) {
  NameRecord r;
  r.NAM_TITLE = i % 2 ? "Mr." : "Ms.";
  r.NAM_FIRST = kGivens[i % std::size(kGivens)];
  r.NAM_LAST = std::string(kLasts[(i * 7919) % std::size(kLasts)]) + std::to_string((i * 37) % 49999);
  if (i % 3 == 0) r.NAM_COMPANY = "Firm " + std::to_string(i % 7001);
  r.NAM_ADDR1 = std::to_string(1 + i % 9999) + " High Street";
  r.NAM_CITY = "Riverton";
  r.NAM_STATE = "WY";
  r.NAM_ZIP = std::to_string(10000 + (i * 11) % 89999);
  r.NAM_CATS[0] = i % 2 ? "CUST" : "VEND";
  r.NAM_CHANGED = 80000 + static_cast<std::int32_t>(i % 5000);
  fix_keys(r);
  return r;
}

// The data files of names 0..n-1 in dir, kept from an earlier run when they hold n names.
inline bool prepare(const fs::path& dir, std::size_t n) {
  std::error_code ec;
  fs::create_directories(dir, ec);
  if (fs::exists(dir / "NAMES.FIL")) {
    DataFiles files;
    if (open_data_files(files, dir).ok && files.names_file.count() == static_cast<std::int64_t>(n))
      return true;
    files.names_file.close();
  }
  if (!new_data_files(dir)) return false;
  DataFiles files;
  if (const OpenDataResult r = open_data_files(files, dir); !r.ok) {
    std::fprintf(stderr, "open: %s\n", r.message().c_str());
    return false;
  }
  std::fprintf(stderr, "generating %zu names in %s ...\n", n, dir.c_str());
  if (!files.names_file.begin_batch(20000)) return false;
  for (std::size_t i = 0; i < n; ++i)
    if (!files.names_file.add(generated(i))) {
      std::fprintf(stderr, "add: %s\n", files.names_file.error_text().c_str());
      return false;
    }
  return files.names_file.end_batch();
}

// The given columns of every name in name order, one line of quoted values a name, written to
// a file: the plain SQLite form, with the store's connection settings, each value written as
// SQLite hands it over; after an untimed pass of the same statement.
inline double sqlite_select_to_file(const fs::path& names, const fs::path& out, const std::string& columns) {
  sqlite3* db = open_floor(names);
  sqlite3_stmt* s = nullptr;
  must(sqlite3_prepare_v2(db, ("SELECT " + columns + " FROM names ORDER BY NAM_NAMEKEY, rowid").c_str(), -1,
                          &s, nullptr) == SQLITE_OK,
       "SELECT to file", sqlite3_errmsg(db));
  const int cols = sqlite3_column_count(s);
  while (sqlite3_step(s) == SQLITE_ROW)
    for (int c = 0; c < cols; ++c) sqlite3_column_text(s, c);
  sqlite3_reset(s);
  const auto t0 = Steady::now();
  FILE* f = std::fopen(out.c_str(), "wb");
  while (sqlite3_step(s) == SQLITE_ROW) {
    for (int c = 0; c < cols; ++c) {
      const unsigned char* t = sqlite3_column_text(s, c);
      const auto n = static_cast<std::size_t>(sqlite3_column_bytes(s, c));
      std::fwrite(c ? ",\"" : "\"", 1, c ? 2 : 1, f);
      if (t) std::fwrite(t, 1, n, f);
      std::fputc('"', f);
    }
    std::fwrite("\r\n", 1, 2, f);
  }
  std::fclose(f);
  const double ms = ms_between(t0, Steady::now());
  sqlite3_finalize(s);
  sqlite3_close(db);
  return ms;
}

// The columns of a set of name fields, for a SELECT list.
inline std::string columns_of(FieldSet fields) {
  std::string cols;
  std::size_t i = 0;
  NameRecord probe;
  RecordSchema<NameRecord>::visit(probe, [&](const char* name, const auto&) {
    if (fields.has(i++)) cols += (cols.empty() ? "" : ", ") + std::string(name);
  });
  return cols;
}

// What a pass in name order reads besides its output's fields: the key's fields, the flags of
// the key copies and the changed date the selection tests.
inline FieldSet pass_own_fields() {
  return FieldSet::of<NameRecord>({"NAM_LAST", "NAM_FIRST", "NAM_NOLAST", "NAM_NOCOMP", "NAM_CHANGED"});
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

inline void report(const char* what, const Stats& ours, const Stats& floor, const char* floor_name) {
  std::printf(
      "%-44s ours min %9.2f ms median %9.2f ms | %s min %9.2f ms median %9.2f ms | ratio %.2f / %.2f\n", what,
      ours.min(), ours.median(), floor_name, floor.min(), floor.median(), ours.min() / floor.min(),
      ours.median() / floor.median());
}

// The program's App on the data files of n names in base (made when they are not there).
struct BenchApp {
  BenchApp(const fs::path& base, std::size_t n) : dir(base / std::to_string(n)) {
    if (!prepare(dir, n)) std::exit(1);
    if (const OpenDataResult r = open_data_files(app, dir); !r.ok) {
      std::fprintf(stderr, "open: %s\n", r.message().c_str());
      std::exit(1);
    }
  }
  fs::path dir;
  BenchTerminal term;
  FixedClock clock{LocalDateTime{2026, 12, 23, 0}};
  Screen screen{term, clock};
  App app{screen, clock};
};

// The resident set of this process as top shows it (RES), and the part of it that is the
// program's own memory (RssAnon; the rest is mostly the data file's pages the store has mapped).
struct Resident {
  double total_mb = 0;
  double anon_mb = 0;
};
inline Resident resident() {
  Resident r;
  FILE* f = std::fopen("/proc/self/status", "r");
  if (!f) return r;
  char line[256];
  while (std::fgets(line, sizeof line, f)) {
    unsigned long kb = 0;
    if (std::sscanf(line, "VmRSS: %lu kB", &kb) == 1) r.total_mb = kb / 1024.0;
    if (std::sscanf(line, "RssAnon: %lu kB", &kb) == 1) r.anon_mb = kb / 1024.0;
  }
  std::fclose(f);
  return r;
}

// Runs work with the resident set sampled every 5 ms throughout: the most of it; ms is how long
// the work took.
inline Resident peak_during(const std::function<void()>& work, double& ms) {
  std::atomic<bool> done{false};
  Resident peak = resident();
  std::thread sampler([&] {
    while (!done) {
      const Resident now = resident();
      peak.total_mb = std::max(peak.total_mb, now.total_mb);
      peak.anon_mb = std::max(peak.anon_mb, now.anon_mb);
      std::this_thread::sleep_for(std::chrono::milliseconds(5));
    }
  });
  const auto t0 = Steady::now();
  work();
  ms = ms_between(t0, Steady::now());
  done = true;
  sampler.join();
  return peak;
}

}  // namespace rostella::bench
