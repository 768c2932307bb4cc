// Printing at 100,000 and 1,000,000 names: a whole IO_SUB pass in name order beside SQLite's own
// ordered scan of the same key (the rows read with the same columns), the start of a pass in zip
// order, and labels of 100,000 names to a file beside a plain SQLite SELECT of the label's
// columns written to a file; laser labels of 10,000 names as PDF beside the same labels as the
// printer's bytes, and the resident memory while the PDF of 100,000 names is made. Runs
// alternate; min and median of each.
//   bench_printing [--quick | --pdf] [DIR]   (--quick: 100,000 names only; --pdf: only the PDF
//   figures; DIR keeps the files)
#include <sqlite3.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <functional>
#include <string>
#include <thread>
#include <vector>

#include "bench_names.hpp"
#include "bench_terminal.hpp"
#include "data/data_files.hpp"
#include "data/name_keys.hpp"
#include "platform/clock.hpp"
#include "procedures/catalogue.hpp"
#include "screen/screen.hpp"
#include "system/app.hpp"

namespace fs = std::filesystem;
using namespace rostella;
using bench::BenchApp;
using bench::BenchTerminal;
using bench::ms_between;
using bench::report;
using bench::Resident;
using bench::resident;
using bench::Stats;
using bench::Steady;

namespace {

// The columns of a label, for the floor of the labels.
const std::string kLabelColumns =
    "NAM_TITLE, NAM_FIRST, NAM_LAST, NAM_COMPANY, NAM_ADDR1, NAM_ADDR2, NAM_CITY, NAM_STATE, NAM_ZIP, "
    "NAM_COUNTRY";

// SQLite's own ordered scan of the name key: the columns the store's read in name order takes
// (NamesFile::read_columns) from every row, with the store's connection settings, after an
// untimed pass of the same statement.
double sqlite_ordered_scan(const fs::path& names, std::size_t& rows) {
  sqlite3* db = bench::open_floor(names);
  sqlite3_stmt* s = nullptr;
  bench::must(sqlite3_prepare_v2(db,
                                 ("SELECT " + NamesFile::read_columns(NameKey::Name) +
                                  " FROM names ORDER BY NAM_NAMEKEY, rowid")
                                     .c_str(),
                                 -1, &s, nullptr) == SQLITE_OK,
              "ordered scan", sqlite3_errmsg(db));
  while (sqlite3_step(s) == SQLITE_ROW) {
  }
  sqlite3_reset(s);
  const auto t0 = Steady::now();
  rows = 0;
  std::size_t bytes = 0;
  while (sqlite3_step(s) == SQLITE_ROW) {
    const int cols = sqlite3_column_count(s);
    for (int c = 0; c < cols; ++c) {
      sqlite3_column_blob(s, c);
      bytes += static_cast<std::size_t>(sqlite3_column_bytes(s, c));
    }
    ++rows;
  }
  const double ms = ms_between(t0, Steady::now());
  sqlite3_finalize(s);
  sqlite3_close(db);
  return bytes > 0 ? ms : -1;
}

void run_size(std::size_t n, const fs::path& base, bool labels) {
  BenchApp bench(base, n);
  App& app = bench.app;
  const fs::path& dir = bench.dir;

  auto pass = [&](std::uint8_t order) {
    app.ITER_ORDER = order;
    std::size_t got = 0;
    const auto t0 = Steady::now();
    for (IO_SUB(app); app.ITER_DONE == 0; IO_SUB(app)) ++got;
    const double ms = ms_between(t0, Steady::now());
    if (got != n) std::fprintf(stderr, "pass delivered %zu of %zu names\n", got, n);
    return ms;
  };

  Stats ours, floor, zip_start;
  const int runs = n >= 1000000 ? 3 : 5;
  (void)pass(ITER_NAME_ORDER);  // untimed, as the floor's first pass
  for (int i = 0; i < runs; ++i) {
    ours.v.push_back(pass(ITER_NAME_ORDER));
    std::size_t rows = 0;
    floor.v.push_back(sqlite_ordered_scan(dir / "NAMES.FIL", rows));
    app.ITER_ORDER = ITER_ZIP_ORDER;
    const auto t0 = Steady::now();
    IO_SUB(app);
    zip_start.v.push_back(ms_between(t0, Steady::now()));
  }
  char what[64];
  std::snprintf(what, sizeof what, "IO_SUB pass, name order, %zu names", n);
  report(what, ours, floor, "SQLite ordered scan");
  std::printf("%-44s min %9.2f ms median %9.2f ms\n",
              ("zip-order pass: first name, " + std::to_string(n)).c_str(), zip_start.min(),
              zip_start.median());

  if (!labels) return;
  app.set.SET_DEVICE = "LABELS.PRN";
  app.set.SET_LABEL_FORMAT = 2;
  app.set.SET_LABEL_SEQ = 1;
  app.LABEL_MODE = PRINT_SELECTION;
  Stats lbl, sel;
  for (int i = 0; i < 5; ++i) {
    app.RANGE_STATE = RANGE_NONE;
    const auto t0 = Steady::now();
    PRT_LBLS(app);
    lbl.v.push_back(ms_between(t0, Steady::now()));
    sel.v.push_back(bench::sqlite_select_to_file(dir / "NAMES.FIL", dir / "SELECT.TXT", kLabelColumns));
  }
  std::snprintf(what, sizeof what, "labels to a file, %zu names", n);
  report(what, lbl, sel, "SQLite SELECT to file");
  std::printf("%-44s %ju bytes of labels, %ju bytes of SELECT text\n", "",
              static_cast<std::uintmax_t>(fs::file_size(dir / "LABELS.PRN")),
              static_cast<std::uintmax_t>(fs::file_size(dir / "SELECT.TXT")));
}

// Laser labels (format 7, three across, ten rows a sheet; LaserJet) of every name, to device.
void laser_labels(App& app, const char* device) {
  app.set.SET_DEVICE = device;
  app.set.SET_LABEL_FORMAT = 7;
  app.set.SET_LABEL_SEQ = 1;
  app.set.SET_PRINTER_TYPE = 2;
  app.LABEL_MODE = PRINT_SELECTION;
  app.RANGE_STATE = RANGE_NONE;
  PRT_LBLS(app);
}

// The same labels of 10,000 names as PDF pages and as the printer's bytes, runs alternating;
// then of 100,000 names, the resident memory while each is made (the printer's bytes first).
void pdf_labels(const fs::path& base) {
  {
    BenchApp bench(base, 10000);
    Stats pdf, raw;
    for (int i = 0; i < 7; ++i) {
      auto t0 = Steady::now();
      laser_labels(bench.app, "LABELS.PRN");
      raw.v.push_back(ms_between(t0, Steady::now()));
      t0 = Steady::now();
      laser_labels(bench.app, "LABELS.PDF");
      pdf.v.push_back(ms_between(t0, Steady::now()));
    }
    report("PDF labels, 10000 names (format 7)", pdf, raw, "raw bytes to file");
    std::printf("%-44s %ju bytes of PDF, %ju bytes of printer bytes\n", "",
                static_cast<std::uintmax_t>(fs::file_size(bench.dir / "LABELS.PDF")),
                static_cast<std::uintmax_t>(fs::file_size(bench.dir / "LABELS.PRN")));
  }
  BenchApp bench(base, 100000);
  const Resident before = resident();
  std::printf("%-44s resident %.1f MB (own %.1f MB) before\n", "labels of 100000 names (format 7)",
              before.total_mb, before.anon_mb);
  for (const char* device : {"LABELS.PRN", "LABELS.PDF"}) {
    double ms = 0;
    const Resident peak = bench::peak_during([&] { laser_labels(bench.app, device); }, ms);
    const Resident after = resident();
    std::printf(
        "%-44s %9.2f ms, %ju bytes; resident at most %.1f MB (own %.1f MB), after %.1f MB (own %.1f MB)\n",
        device, ms, static_cast<std::uintmax_t>(fs::file_size(bench.dir / device)), peak.total_mb,
        peak.anon_mb, after.total_mb, after.anon_mb);
  }
}

}  // namespace

int main(int argc, char** argv) {
  bool quick = false;
  bool pdf_only = false;
  fs::path dir;
  for (int i = 1; i < argc; ++i) {
    if (std::strcmp(argv[i], "--quick") == 0)
      quick = true;
    else if (std::strcmp(argv[i], "--pdf") == 0)
      pdf_only = true;
    else
      dir = argv[i];
  }
  if (dir.empty()) dir = fs::temp_directory_path() / "rostella-bench-printing";
  if (pdf_only) {
    pdf_labels(dir);
    return 0;
  }
  run_size(100000, dir, true);
  pdf_labels(dir);
  if (!quick) run_size(1000000, dir, false);
  return 0;
}
