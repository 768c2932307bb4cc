// The indexed store at 100,000 and 1,000,000 names, each figure beside the SQLite floor
// (bench/sqlite_floor.c: plain SQLite in C on the same file with the store's own connection
// settings), measured in the same run in alternating rounds, min and median: filling the file,
// ours in a batch and the floor committing on the same policy (every 5 s or 64 MB of records),
// and both in one transaction; positioning on a key with the next and the previous 12 records
// (a list page) in three keys and inside a long run of equal keys, the floor reading the columns
// ours reads in the best of its plain forms after an untimed pass. Then ours alone: the kept
// count, get by record number, adding one name (its own durable commit), a zip key rebuild.
// Prints the figures; docs/benchmarks.md keeps them.
//   bench_data_store [--quick] [--fill-only] [--rounds N] [DIR]   (--quick: 100,000 names only;
//   --fill-only: the fills and no more)
#include <sqlite3.h>
#include <sys/stat.h>

#include <algorithm>
#include <array>
#include <chrono>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <map>
#include <random>
#include <string>
#include <vector>

#include "bench_files.hpp"
#include "bench_floor.hpp"
#include "data/data_files.hpp"
#include "data/indexed_file.hpp"
#include "data/sqlite_codec.hpp"
#include "platform/cp437.hpp"

namespace fs = std::filesystem;
using namespace rostella;
using bench::floor_settings;
using bench::must;
using bench::print_row;
using bench::run_floor;
using bench::Spread;
using Clock = std::chrono::steady_clock;

namespace {

const char* surnames[] = {
    "Smith",     "Johnson",  "Williams",  "Brown",      "Jones",    "Garcia",   "Miller",   "Davis",
    "Rodriguez", "Martinez", "Hernandez", "Lopez",      "Gonzalez", "Wilson",   "Anderson", "Thomas",
    "Taylor",    "Moore",    "Jackson",   "Martin",     "Lee",      "Perez",    "Thompson", "White",
    "Harris",    "Sanchez",  "Clark",     "Ramirez",    "Lewis",    "Robinson", "Walker",   "Young",
    "Allen",     "King",     "Wright",    "Scott",      "Torres",   "Nguyen",   "Hill",     "Flores",
    "Green",     "Adams",    "Nelson",    "Baker",      "Hall",     "Rivera",   "Campbell", "Mitchell",
    "Carter",    "Roberts",  "M\x81ller", "Fran\x87ois"};
const char* firsts[] = {"James",   "Mary",  "Robert",    "Patricia",  "John",    "Jennifer",
                        "Michael", "Linda", "David",     "Elizabeth", "William", "Barbara",
                        "Richard", "Susan", "Joseph",    "Jessica",   "Thomas",  "Sarah",
                        "Charles", "Karen", "J\x81rgen", "Ren\x82"};

// Name i of a generated file: about 1 in 50 share a last name stem, numbered so that keys
// spread over the whole alphabet with realistic runs of duplicates.
NameRecord generated(std::size_t i) {
  NameRecord r;
  const std::size_t ns = std::size(surnames), nf = std::size(firsts);
  r.NAM_TITLE = i % 3 ? "Mr." : "Ms.";
  r.NAM_LAST = std::string(surnames[(i * 7919) % ns]) + (i % 4 ? std::to_string((i * 31) % 997) : "");
  r.NAM_FIRST = firsts[(i / ns) % nf];
  r.NAM_COMPANY = "Company " + std::to_string((i * 13) % 20011);
  r.NAM_ADDR1 = std::to_string(1 + i % 9999) + " Main Street";
  r.NAM_CITY = "Springfield";
  r.NAM_STATE = "IL";
  r.NAM_ZIP = std::to_string(10000 + (i * 7) % 89999);
  r.NAM_HOME = "(217) 555-" + std::to_string(1000 + i % 9000);
  r.NAM_CATS[0] = i % 2 ? "CUST" : "VEND";
  r.NAM_CATS[1] = i % 5 ? "" : "XMAS";
  r.NAM_CHANGED = 80000 + static_cast<std::int32_t>(i % 9000);
  return r;
}

double seconds_since(Clock::time_point t0) {
  return std::chrono::duration<double>(Clock::now() - t0).count();
}

fs::path fresh_names_file(const fs::path& dir, const std::string& name) {
  const fs::path p = dir / name;
  fs::remove(p);
  fs::remove(p.string() + "-wal");
  fs::remove(p.string() + "-shm");
  std::string err;
  if (!NamesFile::create(p, err)) {
    std::fprintf(stderr, "create %s: %s\n", p.c_str(), err.c_str());
    std::exit(1);
  }
  return p;
}

std::int64_t bytes_of(const fs::path& p) {
  struct stat st;
  return ::stat(p.c_str(), &st) == 0 ? static_cast<std::int64_t>(st.st_size) : 0;
}

// The rows of generated(0..n) as the floor inserts them: the columns of the table, each value
// as IndexedFile binds it (texts UTF-8 without trailing blanks, the key bytes).
void write_rows(const fs::path& p, std::size_t n) {
  std::ofstream out(p, std::ios::binary);
  auto u32 = [&](std::uint32_t v) { out.write(reinterpret_cast<const char*>(&v), 4); };
  auto value = [&](char type, std::string_view bytes) {
    out.put(type);
    u32(static_cast<std::uint32_t>(bytes.size()));
    out.write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
  };
  std::vector<std::string> cols = field_names<NameRecord>();
  for (const char* k : RecordSchema<NameRecord>::key_columns) cols.emplace_back(k);
  u32(static_cast<std::uint32_t>(cols.size()));
  for (const auto& c : cols) {
    u32(static_cast<std::uint32_t>(c.size()));
    out.write(c.data(), static_cast<std::streamsize>(c.size()));
  }
  for (std::size_t i = 0; i < n; ++i) {
    const NameRecord r = generated(i);
    RecordSchema<NameRecord>::visit(r, [&](const char*, const auto& field) {
      using F = std::remove_cvref_t<decltype(field)>;
      if constexpr (std::is_integral_v<F>) {
        const std::int64_t v = field;
        value('i', std::string_view(reinterpret_cast<const char*>(&v), 8));
      } else {
        std::string_view v = field.view();
        while (!v.empty() && v.back() == ' ') v.remove_suffix(1);
        value('t', cp437_to_utf8(v));
      }
    });
    for (NameKey k : {NameKey::Name, NameKey::Comp, NameKey::Zip}) value('b', NamesFile::key_bytes(k, r));
  }
}

// A fill of n names through IndexedFile in one batch committed by limits (the store's default:
// every 5 s or 64 MB of records), the records made beforehand as the floor's rows are; also the
// largest size the WAL reached.
double fill_ours(const fs::path& p, std::size_t n, BatchLimits limits, std::int64_t& largest_wal) {
  std::vector<NameRecord> recs;
  recs.reserve(n);
  for (std::size_t i = 0; i < n; ++i) recs.push_back(generated(i));
  NamesFile f;
  must(f.open(p), "open", f.error_text());
  const fs::path wal = p.string() + "-wal";
  largest_wal = 0;
  const auto t0 = Clock::now();
  must(f.begin_batch(limits), "begin batch", f.error_text());
  std::int64_t last_commits = 0;
  for (const NameRecord& r : recs) {
    must(f.add(r), "add", f.error_text());
    if (f.committed_writes() != last_commits) {  // just after a commit and its checkpoint
      last_commits = f.committed_writes();
      largest_wal = std::max(largest_wal, bytes_of(wal));
    }
  }
  must(f.end_batch(), "end_batch", f.error_text());
  largest_wal = std::max(largest_wal, bytes_of(wal));
  f.close();  // as the floor's time, up to the WAL checkpointed into the file
  return seconds_since(t0);
}

// One transaction: no limit a fill reaches.
const BatchLimits kOneTransaction{
    .seconds = 1e9, .bytes = std::int64_t{1} << 62, .written_bytes = std::int64_t{1} << 62};

// The floor fills a file of the same table and indexes (without our kept count's triggers), with
// a bulk writer's settings, committing on the same limits as ours: the time, the bytes counted as
// ours counts them (a record's size a row); one transaction when limits is kOneTransaction.
double fill_floor(const fs::path& p, const fs::path& rows, BatchLimits limits) {
  sqlite3* db = nullptr;
  sqlite3_open(p.c_str(), &db);
  must(sqlite3_exec(db, "DROP TRIGGER names_counted_add; DROP TRIGGER names_counted_remove", nullptr, nullptr,
                    nullptr) == SQLITE_OK,
       "drop triggers", sqlite3_errmsg(db));
  sqlite3_close(db);
  const bool one = limits.seconds == kOneTransaction.seconds;
  const std::int64_t max_rows = one ? 0 : limits.bytes / static_cast<std::int64_t>(sizeof(NameRecord));
  must(limits.writes == 0, "fill floor", "a limit by writes");
  const std::vector<std::string> args{"fill",
                                      p.string(),
                                      rows.string(),
                                      floor_settings(true),
                                      one ? "0" : std::to_string(limits.seconds),
                                      std::to_string(max_rows)};
  return std::stod(run_floor(args));
}

// A list page: position on a probe and read 12 records on (or back). The floor gets the same
// probes as key bytes and record numbers.
struct Probe {
  NameRecord rec;
  std::int32_t recno = 0;
};

void write_probes(const fs::path& p, NameKey k, const std::vector<Probe>& probes) {
  std::ofstream out(p, std::ios::binary);
  for (const Probe& pr : probes) {
    const std::string kb = NamesFile::key_bytes(k, pr.rec);
    const auto len = static_cast<std::uint32_t>(kb.size());
    const std::int64_t recno = pr.recno;
    out.write(reinterpret_cast<const char*>(&len), 4);
    out.write(kb.data(), len);
    out.write(reinterpret_cast<const char*>(&recno), 8);
  }
}

// On a file kept open from round to round, as the program keeps it (its memory map stays
// mapped, as the floor's does through its untimed pass).
std::array<double, 2> pages_ours(NamesFile& f, NameKey k, const std::vector<Probe>& probes) {
  NameRecord buf;
  std::array<double, 2> us{};
  for (int dir = 0; dir < 2; ++dir) {
    const auto t0 = Clock::now();
    for (const Probe& pr : probes) {
      f.set_position_at(k, pr.rec, pr.recno);
      for (int i = 0; i < 12; ++i)
        if (!(dir == 0 ? f.next(buf) : f.previous(buf))) break;
    }
    us[static_cast<std::size_t>(dir)] = seconds_since(t0) * 1e6 / static_cast<double>(probes.size());
  }
  return us;
}

// The floor times each of its plain forms in every round; the one it is measured against is the
// form whose median over the rounds is the least, each round counted once (the best form of
// each round taken alone would be the least of four samples, luckier than ours).
void compare_pages(const fs::path& p, const fs::path& dir, const char* what, NameKey k,
                   const std::vector<Probe>& probes, int rounds) {
  const fs::path probe_file = dir / "PROBES.BIN";
  write_probes(probe_file, k, probes);
  const char* col = RecordSchema<NameRecord>::key_columns[static_cast<std::size_t>(k)];
  Spread ours_next, ours_prev;
  std::map<std::string, std::array<Spread, 2>> forms;  // the floor's forms: next, previous
  NamesFile f;
  must(f.open(p), "open", f.error_text());
  for (int r = 0; r < rounds; ++r) {
    (void)pages_ours(f, k, probes);  // untimed, right before, as the floor's first pass
    const auto o = pages_ours(f, k, probes);
    ours_next.add(o[0]);
    ours_prev.add(o[1]);
    const std::string line = run_floor(
        {"pages", p.string(), probe_file.string(), col, floor_settings(), NamesFile::read_columns(k)});
    // "best_next best_prev form form name=next/prev ..."
    std::size_t at = 0;
    for (int skip = 0; skip < 4; ++skip) at = line.find(' ', at) + 1;
    while (at != 0 && at < line.size()) {
      const std::size_t end = line.find(' ', at);
      const std::string token = line.substr(at, end == std::string::npos ? std::string::npos : end - at);
      const std::size_t eq = token.find('=');
      double fn = 0, fp = 0;
      must(eq != std::string::npos && std::sscanf(token.c_str() + eq + 1, "%lf/%lf", &fn, &fp) == 2,
           "the floor's output", line);
      forms[token.substr(0, eq)][0].add(fn);
      forms[token.substr(0, eq)][1].add(fp);
      at = end == std::string::npos ? 0 : end + 1;
    }
  }
  must(!forms.empty(), "the floor's forms", what);
  for (std::size_t dir = 0; dir < 2; ++dir) {
    auto best = forms.begin();
    for (auto it = forms.begin(); it != forms.end(); ++it)
      if (it->second[dir].median() < best->second[dir].median()) best = it;
    const std::string row = std::string(what) + (dir == 0 ? " + 12 next" : " + 12 previous");
    print_row(row.c_str(), dir == 0 ? ours_next : ours_prev, best->second[dir], "us");
    std::string all;
    for (const auto& [name, spread] : forms) {
      char b[96];
      std::snprintf(b, sizeof b, "%s%s %.1f / %.1f", all.empty() ? "" : ", ", name.c_str(), spread[dir].min(),
                    spread[dir].median());
      all += b;
    }
    std::printf("   the floor's forms (min / median us): %s; best: %s\n", all.c_str(), best->first.c_str());
  }
  fs::remove(probe_file);
}

void run(const fs::path& dir, std::size_t n, int rounds, bool fill_only, std::mt19937& rng) {
  std::printf("\n-- %zu names (ours min / median, floor min / median, ratio of the mins / of the medians)\n",
              n);
  const fs::path rows = dir / "ROWS.BIN";
  write_rows(rows, n);
  const fs::path p = dir / ("BENCH" + std::to_string(n) + ".FIL");
  Spread ours_fill, floor_fill, ours_one, floor_one;
  std::int64_t largest_wal = 0;
  const int fill_rounds = n >= 1000000 && !fill_only ? 2 : rounds;
  const fs::path floor_file = dir / "FLOOR.FIL";
  for (int r = 0; r < fill_rounds; ++r) {
    std::int64_t wal = 0;
    fresh_names_file(dir, floor_file.filename().string());
    floor_fill.add(fill_floor(floor_file, rows, BatchLimits{}));
    fresh_names_file(dir, p.filename().string());
    ours_fill.add(fill_ours(p, n, BatchLimits{}, wal));
    largest_wal = std::max(largest_wal, wal);
    fresh_names_file(dir, floor_file.filename().string());
    floor_one.add(fill_floor(floor_file, rows, kOneTransaction));
    fresh_names_file(dir, p.filename().string());
    ours_one.add(fill_ours(p, n, kOneTransaction, wal));
  }
  for (const char* suffix : {"", "-wal", "-shm"}) fs::remove(floor_file.string() + suffix);
  fs::remove(rows);
  print_row("fill, both committing every 5 s or 64 MB", ours_fill, floor_fill, "s ");
  print_row("fill, both in one transaction", ours_one, floor_one, "s ");
  std::printf("largest WAL during our batched fill          %9.1f MB\n",
              static_cast<double>(largest_wal) / 1e6);
  if (fill_only) {
    fs::remove(p);
    return;
  }

  std::vector<Probe> locators(2000);
  for (Probe& pr : locators) {
    pr.rec = generated(rng() % n);
    pr.rec.NAM_FIRST = "";  // a locator typed into the list: the last name only
    pr.rec.NAM_COMPANY = pr.rec.NAM_COMPANY.view().substr(0, 9);
    pr.rec.NAM_ZIP = pr.rec.NAM_ZIP.view().substr(0, 3);
  }
  compare_pages(p, dir, "position (name key)", NameKey::Name, locators, rounds);
  compare_pages(p, dir, "position (company key)", NameKey::Comp, locators, rounds);
  compare_pages(p, dir, "position (zip key)", NameKey::Zip, locators, rounds);

  NamesFile f;
  must(f.open(p), "open", f.error_text());
  // Inside a long run of equal keys: generated(0)'s name key, at the middle of its run.
  {
    const NameRecord probe = generated(0);
    f.set_position(NameKey::Name, probe);
    NameRecord buf;
    std::vector<std::int32_t> run_recnos;
    const std::string key = NamesFile::key_bytes(NameKey::Name, probe);
    while (f.next(buf) && NamesFile::key_bytes(NameKey::Name, buf) == key)
      run_recnos.push_back(f.record_number());
    std::vector<Probe> inside(2000, Probe{probe, run_recnos[run_recnos.size() / 2]});
    const std::string what = "position inside " + std::to_string(run_recnos.size()) + " equal keys";
    compare_pages(p, dir, what.c_str(), NameKey::Name, inside, rounds);
  }

  std::printf("-- ours alone\n");
  {
    const int reps = 20000;
    const auto t0 = Clock::now();
    std::int64_t c = 0;
    for (int i = 0; i < reps; ++i) c += f.count();
    std::printf("count (kept)                                 %9.2f us  (%lld)\n",
                seconds_since(t0) * 1e6 / reps, static_cast<long long>(c / reps));
  }
  {
    const int reps = 20000;
    NameRecord buf;
    const auto t0 = Clock::now();
    for (int i = 0; i < reps; ++i)
      must(f.get(static_cast<std::int32_t>(1 + rng() % n), buf), "get", f.error_text());
    std::printf("get by record number                         %9.1f us\n", seconds_since(t0) * 1e6 / reps);
  }
  {
    const int reps = 200;
    const auto t0 = Clock::now();
    for (int i = 0; i < reps; ++i)
      must(f.add(generated(n + static_cast<std::size_t>(i))), "add", f.error_text());
    std::printf("add one name (own durable commit)            %9.1f us\n", seconds_since(t0) * 1e6 / reps);
  }
  {
    const auto t0 = Clock::now();
    must(f.build_key(NameKey::Zip), "build key", f.error_text());
    std::printf("rebuild zip key (nothing changed)            %9.2f s\n", seconds_since(t0));
  }
  f.close();
  fs::remove(p);
}

}  // namespace

int main(int argc, char** argv) {
  std::setvbuf(stdout, nullptr, _IOLBF, 0);
  bool quick = false, fill_only = false;
  int rounds = 5;
  fs::path dir = fs::temp_directory_path() / "rostella-bench-data";
  for (int i = 1; i < argc; ++i) {
    if (std::strcmp(argv[i], "--quick") == 0)
      quick = true;
    else if (std::strcmp(argv[i], "--fill-only") == 0)
      fill_only = true;
    else if (std::strcmp(argv[i], "--rounds") == 0 && i + 1 < argc)
      rounds = std::atoi(argv[++i]);
    else
      dir = argv[i];
  }
  must(fs::exists(bench::floor_program()), "the SQLite floor program", bench::floor_program().string());
  fs::create_directories(dir);
  std::printf("SQLite %s, files in %s\n", sqlite3_libversion(), dir.c_str());
  std::mt19937 rng(12345);
  run(dir, 100000, rounds, fill_only, rng);
  if (!quick) run(dir, 1000000, rounds, fill_only, rng);
  return 0;
}
