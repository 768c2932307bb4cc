// Printing at 100,000 and 1,000,000 names, each figure beside its floor in the same run, the
// rounds alternating (one untimed round of each first, so every timed one is warm), min and
// median:
// - a whole IO_SUB pass in name order, every field of every name, beside SQLite's own ordered
//   scan of the name key reading the same columns;
// - labels (format 2), the phone list and the "Misc. + above" report of every name to a file,
//   each beside a plain SQLite SELECT of the columns its pass reads, in name order, written to a
//   file, and beside abook's CSV conversion of the same names (abook --convert);
// - the start of a pass in zip order;
// - laser labels of 10,000 names as PDF beside the same labels as the printer's bytes, and the
//   resident memory while the PDF of 100,000 names is made.
//   bench_printing [--quick | --pdf | --pdf-once | --outputs] [DIR]   (--quick: 100,000 names
//   only; --pdf: only the PDF figures; --pdf-once: one PDF of the 10,000 names' labels after an
//   untimed one, nothing else, for a profiler; --outputs: only the figures of 100,000 names; DIR
//   keeps the files)
#include "printing/printing.hpp"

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

#include "bench_abook.hpp"
#include "bench_names.hpp"
#include "bench_terminal.hpp"
#include "data/data_files.hpp"
#include "data/name_keys.hpp"
#include "platform/clock.hpp"
#include "procedures/catalogue.hpp"
#include "rules/address_block.hpp"
#include "rules/name_rules.hpp"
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

// SQLite's own ordered scan of the name key: the columns read from every row (each value asked
// for as it is stored, as the store's read asks for it), with the store's connection settings.
double sqlite_ordered_scan(const fs::path& names, const std::string& columns) {
  sqlite3* db = bench::open_floor(names);
  sqlite3_stmt* s = nullptr;
  bench::must(
      sqlite3_prepare_v2(db, ("SELECT " + columns + " FROM names ORDER BY NAM_NAMEKEY, rowid").c_str(), -1,
                         &s, nullptr) == SQLITE_OK,
      "ordered scan", sqlite3_errmsg(db));
  const int cols = sqlite3_column_count(s);
  const auto t0 = Steady::now();
  std::size_t bytes = 0;
  while (sqlite3_step(s) == SQLITE_ROW) {
    for (int c = 0; c < cols; ++c) {
      sqlite3_column_blob(s, c);
      bytes += static_cast<std::size_t>(sqlite3_column_bytes(s, c));
    }
  }
  const double ms = ms_between(t0, Steady::now());
  sqlite3_finalize(s);
  sqlite3_close(db);
  return bytes > 0 ? ms : -1;
}

// A printed output of every name to the file OUT.PRN, and the fields it reads.
struct Output {
  const char* what;
  FieldSet fields;
  void (*run)(App&);
};

void labels(App& app) {
  app.set.SET_LABEL_FORMAT = 2;
  app.set.SET_LABEL_SEQ = 1;
  app.LABEL_MODE = PRINT_SELECTION;
  PRT_LBLS(app);
}
void phone_list(App& app) {
  app.LAYOUT_CODE = LAYOUT_PHONE_LIST;
  REPT_ADR(app);
}
void misc_report(App& app) {
  app.LAYOUT_CODE = LAYOUT_MISC_REPORT;
  PRT_REPT(app);
}

void run_size(std::size_t n, const fs::path& base, bool abook) {
  BenchApp bench(base, n);
  App& app = bench.app;
  const fs::path& dir = bench.dir;
  const fs::path names = dir / "NAMES.FIL";
  const int runs = n >= 1000000 ? 3 : 5;
  char what[80];

  auto pass = [&](std::uint8_t order) {
    app.ITER_ORDER = order;
    std::size_t got = 0;
    const auto t0 = Steady::now();
    for (IO_SUB(app); app.ITER_DONE == 0; IO_SUB(app)) ++got;
    const double ms = ms_between(t0, Steady::now());
    if (got != n) std::fprintf(stderr, "pass delivered %zu of %zu names\n", got, n);
    return ms;
  };
  {
    const std::string every = NamesFile::read_columns(NameKey::Name);
    Stats ours, floor, zip_start;
    pass(ITER_NAME_ORDER);
    sqlite_ordered_scan(names, every);
    for (int i = 0; i < runs; ++i) {
      ours.v.push_back(pass(ITER_NAME_ORDER));
      floor.v.push_back(sqlite_ordered_scan(names, every));
      app.ITER_ORDER = ITER_ZIP_ORDER;
      const auto t0 = Steady::now();
      IO_SUB(app);
      zip_start.v.push_back(ms_between(t0, Steady::now()));
    }
    std::snprintf(what, sizeof what, "IO_SUB pass, name order, %zu names", n);
    report(what, ours, floor, "SQLite ordered scan");
    std::printf("%-44s min %9.2f ms median %9.2f ms\n",
                ("zip-order pass: first name, " + std::to_string(n)).c_str(), zip_start.min(),
                zip_start.median());
  }

  if (abook) bench::write_abook_file(dir / "names.abook", n);
  app.set.SET_DEVICE = "OUT.PRN";
  app.set.SET_REPORT_SEQ = 1;
  const Output outputs[] = {
      {"labels", address_block_fields(), labels},
      {"phone list", name_line_fields() | phone_fields(), phone_list},
      {"Misc. + above report", FieldSet::all(), misc_report},
  };
  for (const Output& o : outputs) {
    const std::string columns = bench::columns_of(o.fields | bench::pass_own_fields());
    auto ours_ms = [&] {
      app.RANGE_STATE = RANGE_NONE;
      const auto t0 = Steady::now();
      o.run(app);
      return ms_between(t0, Steady::now());
    };
    Stats ours, floor, converted, alone;
    ours_ms();
    bench::sqlite_select_to_file(names, dir / "SELECT.TXT", columns);
    for (int i = 0; i < runs; ++i) {
      ours.v.push_back(ours_ms());
      floor.v.push_back(bench::sqlite_select_to_file(names, dir / "SELECT.TXT", columns));
      if (abook) converted.v.push_back(bench::abook_convert(dir / "names.abook", dir / "ABOOK.CSV"));
      app.pass_fields = o.fields;
      alone.v.push_back(pass(ITER_NAME_ORDER));
    }
    std::snprintf(what, sizeof what, "%s to a file, %zu names", o.what, n);
    report(what, ours, floor, "SQLite SELECT to file");
    if (abook) report("", ours, converted, "abook --convert csv");
    std::printf("%-44s the pass of its fields alone min %9.2f ms median %9.2f ms\n", "", alone.min(),
                alone.median());
    std::printf("%-44s %ju bytes of output, %ju bytes of SELECT text; columns %s\n", "",
                static_cast<std::uintmax_t>(fs::file_size(dir / "OUT.PRN")),
                static_cast<std::uintmax_t>(fs::file_size(dir / "SELECT.TXT")), columns.c_str());
  }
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

// The same labels of 10,000 names as PDF pages and as the printer's bytes, runs alternating
// after one untimed run of each (the font is looked up and loaded by the first PDF);
// then of 100,000 names, the resident memory while each is made (the printer's bytes first).
void pdf_labels(const fs::path& base) {
  {
    BenchApp bench(base, 10000);
    Stats pdf, raw;
    laser_labels(bench.app, "LABELS.PRN");
    laser_labels(bench.app, "LABELS.PDF");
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
  bool pdf_once = false;
  bool outputs_only = false;
  fs::path dir;
  for (int i = 1; i < argc; ++i) {
    if (std::strcmp(argv[i], "--quick") == 0)
      quick = true;
    else if (std::strcmp(argv[i], "--pdf") == 0)
      pdf_only = true;
    else if (std::strcmp(argv[i], "--pdf-once") == 0)
      pdf_once = true;
    else if (std::strcmp(argv[i], "--outputs") == 0)
      outputs_only = true;
    else
      dir = argv[i];
  }
  if (dir.empty()) dir = fs::temp_directory_path() / "rostella-bench-printing";
  if (pdf_once) {
    BenchApp bench(dir, 10000);
    laser_labels(bench.app, "LABELS.PDF");
    const auto t0 = Steady::now();
    laser_labels(bench.app, "LABELS.PDF");
    std::printf("%-44s %9.2f ms\n", "PDF labels, 10000 names (format 7)", ms_between(t0, Steady::now()));
    return 0;
  }
  if (pdf_only) {
    pdf_labels(dir);
    return 0;
  }
  run_size(100000, dir, true);
  if (outputs_only) return 0;
  pdf_labels(dir);
  if (!quick) run_size(1000000, dir, true);
  return 0;
}
