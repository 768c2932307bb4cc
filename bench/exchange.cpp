// The exchange files at 100,000 and 1,000,000 names, each beside its floor in the same run, the
// rounds alternating, min and median:
// - EXPORT beside a plain SQLite SELECT of the columns its pass reads (the fifteen text columns
//   and the eight category codes, and what the selection reads) in name order written to a
//   file, and at 100,000 names beside the CSV export of the same names by the terminal address
//   book abook (abook --convert); one untimed round of each first;
// - MAIL_MRG beside the same SELECT of the columns its pass reads (the address block's);
// - IMPORT of 100,000 lines into an empty folder and into a folder of 1,000,000 names beside a
//   plain SQLite C-API insert of the same rows (the columns and key bytes as the data layer
//   stores them, made beforehand) into the same table and indexes in one transaction, without
//   the triggers that keep our record count and again with them, with the data
//   layer's connection settings for a bulk writer (WAL, synchronous FULL, its page cache and
//   memory map); both timed up to their commit;
// - the resident memory (as top shows it, and the program's own part of it) while 1,000,000
//   names are exported and while 1,000,000 lines are imported, each in a new process.
//   bench_exchange [--quick] [--import | --exports] [DIR]   (--quick: 100,000 names only;
//   --import: the imports alone; --exports: the exports and merges alone; DIR keeps the files)
//   (bench_exchange --memory export|import DIR is the memory run it starts itself)
#include <fcntl.h>
#include <spawn.h>
#include <sqlite3.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "bench_abook.hpp"
#include "bench_names.hpp"
#include "data/indexed_file.hpp"
#include "data/sqlite_codec.hpp"
#include "data/text_file.hpp"
#include "platform/cp437.hpp"
#include "procedures/catalogue.hpp"
#include "rules/address_block.hpp"
#include "rules/exchange_line.hpp"

extern char** environ;

namespace fs = std::filesystem;
using namespace rostella;
using bench::BenchApp;
using bench::ms_between;
using bench::report;
using bench::Resident;
using bench::Stats;
using bench::Steady;

namespace {

void must(bool ok, const std::string& what) {
  bench::must(ok, "bench_exchange", what);
}

// A name as the iterator delivers it (key copies blanked), for the import lines.
NameRecord delivered(std::size_t i) {
  NameRecord r = bench::generated(i);
  undo_substitutions(r);
  return r;
}

// IMPORT.FIL of n lines, names first..first+n-1, written as EXPORT writes them.
void write_import_file(const fs::path& path, std::size_t first, std::size_t n) {
  TextFileWriter out;
  must(out.create(path), out.error_text());
  for (std::size_t i = first; i < first + n; ++i)
    must(out.write_line(export_line(delivered(i))), out.error_text());
  must(out.commit(), out.error_text());
}

// The data files of `from` copied into `to`, which is emptied first.
void copy_folder(const fs::path& from, const fs::path& to) {
  fs::remove_all(to);
  fs::create_directories(to);
  for (const char* f : {"NAMES.FIL", "CATS.FIL", "DATES.FIL", "SETUP.FIL"}) fs::copy_file(from / f, to / f);
}

// The rows the import adds, as the data layer binds them: each column's value (UTF-8 text
// without trailing blanks, a number, the key bytes), made beforehand from the import lines.
struct Value {
  enum Kind { Text, Int, Blob } kind;
  std::string bytes;
  std::int64_t number = 0;
};
using Row = std::vector<Value>;

std::vector<Row> rows_of_import(const fs::path& import_file, std::int32_t today) {
  std::vector<Row> rows;
  TextFileReader in;
  must(in.open(import_file, true), in.error_text());
  std::string line;
  while (in.next_line(line)) {
    NameRecord r = name_of_import(parse_import_line(line), Text<4>());
    r.NAM_CHANGED = today;
    fix_keys(r);
    Row row;
    RecordSchema<NameRecord>::visit(r, [&](const char*, const auto& field) {
      using F = std::remove_cvref_t<decltype(field)>;
      if constexpr (std::is_integral_v<F>) {
        row.push_back({Value::Int, {}, static_cast<std::int64_t>(field)});
      } else {
        std::string_view v = field.view();
        while (!v.empty() && v.back() == ' ') v.remove_suffix(1);
        row.push_back({Value::Text, cp437_to_utf8(v)});
      }
    });
    for (NameKey k : {NameKey::Name, NameKey::Comp, NameKey::Zip})
      row.push_back({Value::Blob, NamesFile::key_bytes(k, r)});
    rows.push_back(std::move(row));
  }
  return rows;
}

// The floor of the import: the rows inserted in one transaction by one prepared statement.
double sqlite_insert(const fs::path& names, const std::vector<Row>& rows, bool with_triggers) {
  sqlite3* db = bench::open_floor(names, true);
  // The plainest form: without the triggers that keep our record count.
  if (!with_triggers)
    must(sqlite3_exec(db, "DROP TRIGGER names_counted_add; DROP TRIGGER names_counted_remove", nullptr,
                      nullptr, nullptr) == SQLITE_OK,
         sqlite3_errmsg(db));
  std::vector<std::string> cols = field_names<NameRecord>();
  for (const char* k : RecordSchema<NameRecord>::key_columns) cols.emplace_back(k);
  std::string sql = "INSERT INTO names (", marks;
  for (std::size_t c = 0; c < cols.size(); ++c) {
    sql += (c ? ", " : "") + cols[c];
    marks += c ? ", ?" : "?";
  }
  sql += ") VALUES (" + marks + ")";
  sqlite3_stmt* st = nullptr;
  must(sqlite3_prepare_v2(db, sql.c_str(), -1, &st, nullptr) == SQLITE_OK, sqlite3_errmsg(db));
  const auto t0 = Steady::now();
  must(sqlite3_exec(db, "BEGIN IMMEDIATE", nullptr, nullptr, nullptr) == SQLITE_OK, sqlite3_errmsg(db));
  for (const Row& row : rows) {
    for (std::size_t c = 0; c < row.size(); ++c) {
      const int at = static_cast<int>(c) + 1;
      const Value& v = row[c];
      if (v.kind == Value::Int)
        sqlite3_bind_int64(st, at, v.number);
      else if (v.kind == Value::Text)
        sqlite3_bind_text(st, at, v.bytes.data(), static_cast<int>(v.bytes.size()), SQLITE_STATIC);
      else
        sqlite3_bind_blob(st, at, v.bytes.data(), static_cast<int>(v.bytes.size()), SQLITE_STATIC);
    }
    must(sqlite3_step(st) == SQLITE_DONE, sqlite3_errmsg(db));
    sqlite3_reset(st);
  }
  must(sqlite3_exec(db, "COMMIT", nullptr, nullptr, nullptr) == SQLITE_OK, sqlite3_errmsg(db));
  const double ms = ms_between(t0, Steady::now());
  sqlite3_finalize(st);
  sqlite3_close(db);
  return ms;
}

// An App over a folder of data files.
struct FolderApp {
  explicit FolderApp(const fs::path& dir) {
    const OpenDataResult r = open_data_files(app, dir);
    must(r.ok, r.message());
  }
  bench::BenchTerminal term;
  FixedClock clock{LocalDateTime{2026, 12, 23, 0}};
  Screen screen{term, clock};
  App app{screen, clock};
};

double ours_import(const fs::path& base, const fs::path& work, const fs::path& import_file,
                   std::size_t lines) {
  copy_folder(base, work);
  fs::copy_file(import_file, work / "IMPORT.FIL");
  FolderApp f(work);
  const auto t0 = Steady::now();
  IMPORT(f.app);
  const double ms = ms_between(t0, Steady::now());
  must(f.app.STATUS_MESSAGE.clipped() == "Imported " + std::to_string(lines) + " Name(s)",
       "import: " + f.app.STATUS_MESSAGE.clipped());
  return ms;
}

// Import of `lines` lines into a copy of base (its names and ours), beside the floor.
void import_beside_floor(const char* what, const fs::path& base, const fs::path& scratch, std::size_t lines,
                         int rounds) {
  const fs::path import_file = scratch / "IMPORT.LINES";
  write_import_file(import_file, 5'000'000, lines);
  const std::vector<Row> rows = rows_of_import(import_file, FolderApp(base).app.today());
  Stats ours, floor, floor_triggers;
  for (int i = 0; i < rounds; ++i) {
    ours.v.push_back(ours_import(base, scratch / "ours", import_file, lines));
    copy_folder(base, scratch / "floor");
    floor.v.push_back(sqlite_insert(scratch / "floor" / "NAMES.FIL", rows, false));
    copy_folder(base, scratch / "floor");
    floor_triggers.v.push_back(sqlite_insert(scratch / "floor" / "NAMES.FIL", rows, true));
  }
  report(what, ours, floor, "SQLite INSERT, 1 txn");
  report("", ours, floor_triggers, "the same, count triggers kept");
  fs::remove_all(scratch / "ours");
  fs::remove_all(scratch / "floor");
}

void exports(BenchApp& bench, std::size_t n, bool with_abook) {
  App& app = bench.app;
  const int rounds = n >= 1'000'000 ? 3 : 5;
  Stats exp, exp_floor, mrg, mrg_floor, abook;
  if (with_abook) bench::write_abook_file(bench.dir / "names.abook", n);
  // The floors read the columns the passes read: the exchanged fields or the address block's,
  // and what the selection reads itself.
  const std::string export_columns = bench::columns_of(exchanged_fields() | bench::pass_own_fields());
  const std::string merge_columns = bench::columns_of(address_block_fields() | bench::pass_own_fields());
  EXPORT(app);  // untimed, as the floors' first pass
  MAIL_MRG(app);
  for (int i = 0; i < rounds; ++i) {
    auto t0 = Steady::now();
    EXPORT(app);
    exp.v.push_back(ms_between(t0, Steady::now()));
    must(app.STATUS_MESSAGE == "EXPORT.FIL created", "export: " + app.STATUS_MESSAGE.clipped());
    exp_floor.v.push_back(
        bench::sqlite_select_to_file(bench.dir / "NAMES.FIL", bench.dir / "SELECT.TXT", export_columns));
    t0 = Steady::now();
    MAIL_MRG(app);
    mrg.v.push_back(ms_between(t0, Steady::now()));
    mrg_floor.v.push_back(
        bench::sqlite_select_to_file(bench.dir / "NAMES.FIL", bench.dir / "SELECT.TXT", merge_columns));
    if (with_abook)
      abook.v.push_back(bench::abook_convert(bench.dir / "names.abook", bench.dir / "ABOOK.CSV"));
  }
  char what[64];
  std::snprintf(what, sizeof what, "EXPORT, %zu names", n);
  report(what, exp, exp_floor, "SQLite SELECT to file");
  if (with_abook) report("", exp, abook, "abook --convert csv");
  std::snprintf(what, sizeof what, "MAIL_MRG, %zu names", n);
  report(what, mrg, mrg_floor, "SQLite SELECT to file");
  std::printf("%-44s EXPORT.FIL %ju bytes, MERGE.FIL %ju bytes\n", "",
              static_cast<std::uintmax_t>(fs::file_size(bench.dir / "EXPORT.FIL")),
              static_cast<std::uintmax_t>(fs::file_size(bench.dir / "MERGE.FIL")));
}

// The resident set while work runs (the most of it) and after it, in this process: main runs
// it in a new process of this program (--memory), so that nothing of the benchmark's own is
// counted.
void memory_of(const char* what, const std::function<void()>& work) {
  const Resident before = bench::resident();
  double ms = 0;
  const Resident peak = bench::peak_during(work, ms);
  const Resident after = bench::resident();
  std::printf(
      "%-44s %9.0f ms; resident before %.1f MB (own %.1f), at most %.1f MB (own %.1f), after %.1f MB "
      "(own %.1f)\n",
      what, ms, before.total_mb, before.anon_mb, peak.total_mb, peak.anon_mb, after.total_mb, after.anon_mb);
}

int memory_run(const std::string& which, const fs::path& dir) {
  if (which == "export") {
    FolderApp f(dir / "1000000");
    memory_of("EXPORT of 1000000 names", [&] { EXPORT(f.app); });
  } else {
    FolderApp f(dir / "scratch" / "ours");
    memory_of("IMPORT of 1000000 lines, empty folder", [&] { IMPORT(f.app); });
    must(f.app.STATUS_MESSAGE == "Imported 1000000 Name(s)", "import: " + f.app.STATUS_MESSAGE.clipped());
  }
  return 0;
}

// This program again, in a process of its own, measuring one run's memory.
void run_memory(const char* which, const fs::path& dir) {
  std::fflush(stdout);
  const std::string self = fs::read_symlink("/proc/self/exe").string(), d = dir.string();
  const char* argv[] = {self.c_str(), "--memory", which, d.c_str(), nullptr};
  pid_t pid = 0;
  must(::posix_spawn(&pid, self.c_str(), nullptr, nullptr, const_cast<char**>(argv), environ) == 0, "spawn");
  int status = 0;
  ::waitpid(pid, &status, 0);
  must(WIFEXITED(status) && WEXITSTATUS(status) == 0, std::string("memory run of ") + which);
}

}  // namespace

int main(int argc, char** argv) {
  if (argc == 4 && std::strcmp(argv[1], "--memory") == 0) return memory_run(argv[2], argv[3]);
  std::vector<char*> args(argv, argv + argc);
  auto flag = [&](const char* name) {
    const auto at =
        std::find_if(args.begin(), args.end(), [&](const char* a) { return std::strcmp(a, name) == 0; });
    if (at == args.end()) return false;
    args.erase(at);
    return true;
  };
  const bool imports_only = flag("--import");
  const bool exports_only = flag("--exports");
  const auto [quick, given_dir] = bench::bench_args(static_cast<int>(args.size()), args.data());
  fs::path dir = given_dir;
  if (dir.empty()) dir = fs::temp_directory_path() / "rostella-bench-exchange";
  fs::create_directories(dir / "scratch");
  if (!imports_only) {
    BenchApp hundred(dir, 100'000);
    exports(hundred, 100'000, true);
  }
  if (exports_only) {
    if (!quick) {
      BenchApp million(dir, 1'000'000);
      exports(million, 1'000'000, false);
    }
    return 0;
  }
  {
    BenchApp empty(dir, 0);
    import_beside_floor("IMPORT of 100000 lines, empty folder", empty.dir, dir / "scratch", 100'000, 5);
  }
  if (quick) return 0;
  {
    BenchApp million(dir, 1'000'000);
    if (!imports_only) exports(million, 1'000'000, false);
    import_beside_floor("IMPORT of 100000 lines, 1000000 names", million.dir, dir / "scratch", 100'000, 3);
  }
  if (!imports_only) run_memory("export", dir);
  write_import_file(dir / "scratch" / "IMPORT.MILLION", 5'000'000, 1'000'000);
  copy_folder(dir / "0", dir / "scratch" / "ours");
  fs::copy_file(dir / "scratch" / "IMPORT.MILLION", dir / "scratch" / "ours" / "IMPORT.FIL");
  run_memory("import", dir);
  fs::remove_all(dir / "scratch");
  return 0;
}
