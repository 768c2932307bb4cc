// The indexed store at 100,000 and 1,000,000 names: positioning on a key with the next and the
// previous 12 records (a list page), get by record number, adding one name (its own durable
// commit), and a bulk add of 100,000 names in batches against plain SQLite inserting the same
// rows in one transaction. Prints the figures; docs/benchmarks.md keeps them.
//   bench_data_store [--quick] [DIR]   (--quick: 100,000 names only)
#include <sqlite3.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <random>
#include <string>
#include <vector>

#include "data/data_files.hpp"
#include "data/indexed_file.hpp"
#include "platform/cp437.hpp"

namespace fs = std::filesystem;
using namespace rostella;
using Clock = std::chrono::steady_clock;

namespace {

const char* surnames[] = {"Smith",  "Johnson", "Williams", "Brown",   "Jones",    "Garcia",   "Miller",
                          "Davis",  "Rodriguez", "Martinez", "Hernandez", "Lopez", "Gonzalez", "Wilson",
                          "Anderson", "Thomas", "Taylor",  "Moore",   "Jackson",  "Martin",   "Lee",
                          "Perez",  "Thompson", "White",   "Harris",  "Sanchez",  "Clark",    "Ramirez",
                          "Lewis",  "Robinson", "Walker",  "Young",   "Allen",    "King",     "Wright",
                          "Scott",  "Torres",  "Nguyen",   "Hill",    "Flores",   "Green",    "Adams",
                          "Nelson", "Baker",   "Hall",     "Rivera",  "Campbell", "Mitchell", "Carter",
                          "Roberts", "M\x81ller", "Fran\x87ois"};
const char* firsts[] = {"James", "Mary", "Robert", "Patricia", "John", "Jennifer", "Michael", "Linda",
                        "David", "Elizabeth", "William", "Barbara", "Richard", "Susan", "Joseph", "Jessica",
                        "Thomas", "Sarah", "Charles", "Karen", "J\x81rgen", "Ren\x82"};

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

double seconds_since(Clock::time_point t0) { return std::chrono::duration<double>(Clock::now() - t0).count(); }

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

// Bulk add through IndexedFile, committing every `batch` names. The records are made
// beforehand, as the plain SQLite run below makes its rows beforehand.
double bulk_add(NamesFile& f, std::size_t from, std::size_t n, int batch) {
  std::vector<NameRecord> recs;
  recs.reserve(n);
  for (std::size_t i = from; i < from + n; ++i) recs.push_back(generated(i));
  const auto t0 = Clock::now();
  f.begin_batch(batch);
  for (const NameRecord& r : recs) {
    if (!f.add(r)) {
      std::fprintf(stderr, "add: %s\n", f.error_text().c_str());
      std::exit(1);
    }
  }
  f.end_batch();
  return seconds_since(t0);
}

// The same rows through plain SQLite: one prepared INSERT of the same columns (texts already
// UTF-8, key bytes computed beforehand), all in one transaction.
double plain_sqlite_insert(const fs::path& p, std::size_t n) {
  struct Row {
    std::vector<std::string> texts;
    std::vector<int> ints;
    std::string k1, k2, k3;
  };
  std::vector<Row> rows(n);
  for (std::size_t i = 0; i < n; ++i) {
    const NameRecord r = generated(i);
    Row& row = rows[i];
    auto text = [&](std::string_view v) {
      std::size_t len = v.size();
      while (len > 0 && v[len - 1] == ' ') --len;
      row.texts.push_back(cp437_to_utf8(v.substr(0, len)));
    };
    text(r.NAM_TITLE.view()), text(r.NAM_FIRST.view()), text(r.NAM_LAST.view());
    text(r.NAM_COMPANY.view()), text(r.NAM_ADDR1.view()), text(r.NAM_ADDR2.view()), text(r.NAM_CITY.view());
    text(r.NAM_STATE.view()), text(r.NAM_ZIP.view()), text(r.NAM_COUNTRY.view()), text(r.NAM_HOME.view());
    text(r.NAM_WORK.view()), text(r.NAM_FAX.view()), text(r.NAM_OTHER.view()), text(r.NAM_EXT.view());
    for (const auto& c : r.NAM_CATS) text(c.view());
    row.ints = {r.NAM_NOLAST, r.NAM_NOCOMP, r.NAM_CHANGED};
    row.k1 = NamesFile::key_bytes(NameKey::Name, r);
    row.k2 = NamesFile::key_bytes(NameKey::Comp, r);
    row.k3 = NamesFile::key_bytes(NameKey::Zip, r);
  }
  sqlite3* db = nullptr;
  sqlite3_open(p.c_str(), &db);
  // The same connection settings as IndexedFile uses, so that only the work per row differs.
  sqlite3_exec(db, "PRAGMA journal_mode=WAL; PRAGMA synchronous=FULL; PRAGMA cache_size=-32768;", nullptr, nullptr,
               nullptr);
  sqlite3_stmt* s = nullptr;
  const char* sql =
      "INSERT INTO names (NAM_TITLE, NAM_FIRST, NAM_LAST, NAM_COMPANY, NAM_ADDR1, NAM_ADDR2, NAM_CITY, NAM_STATE,"
      " NAM_ZIP, NAM_COUNTRY, NAM_HOME, NAM_WORK, NAM_FAX, NAM_OTHER, NAM_EXT, NAM_CATS1, NAM_CATS2, NAM_CATS3,"
      " NAM_CATS4, NAM_CATS5, NAM_CATS6, NAM_CATS7, NAM_CATS8, NAM_NOLAST, NAM_NOCOMP, NAM_CHANGED,"
      " NAM_NAMEKEY, NAM_COMPKEY, NAM_ZIPKEY) VALUES (?,?,?,?,?,?,?,?,?,?,?,?,?,?,?,?,?,?,?,?,?,?,?,?,?,?,?,?,?)";
  if (sqlite3_prepare_v2(db, sql, -1, &s, nullptr) != SQLITE_OK) {
    std::fprintf(stderr, "prepare: %s\n", sqlite3_errmsg(db));
    std::exit(1);
  }
  const auto t0 = Clock::now();
  sqlite3_exec(db, "BEGIN", nullptr, nullptr, nullptr);
  for (const Row& row : rows) {
    int i = 1;
    for (const auto& t : row.texts) sqlite3_bind_text(s, i++, t.data(), static_cast<int>(t.size()), SQLITE_STATIC);
    for (int v : row.ints) sqlite3_bind_int(s, i++, v);
    for (const auto* k : {&row.k1, &row.k2, &row.k3})
      sqlite3_bind_blob(s, i++, k->data(), static_cast<int>(k->size()), SQLITE_STATIC);
    if (sqlite3_step(s) != SQLITE_DONE) {
      std::fprintf(stderr, "insert: %s\n", sqlite3_errmsg(db));
      std::exit(1);
    }
    sqlite3_reset(s);
  }
  sqlite3_exec(db, "COMMIT", nullptr, nullptr, nullptr);
  const double t = seconds_since(t0);
  sqlite3_finalize(s);
  sqlite3_close(db);
  return t;
}

struct PageFigures {
  double next12_us, prev12_us;
};

// Position on a random locator text in a key and read 12 records on (or back).
PageFigures page_reads(NamesFile& f, NameKey key, int rounds, std::mt19937& rng) {
  NameRecord buf;
  double fwd = 0, back = 0;
  for (int dir = 0; dir < 2; ++dir) {
    const auto t0 = Clock::now();
    for (int i = 0; i < rounds; ++i) {
      NameRecord probe = generated(rng() % 1000000);
      probe.NAM_FIRST = "";  // a locator typed into the list: the last name only
      f.set_position(key, probe);
      for (int k = 0; k < 12; ++k)
        if (!(dir == 0 ? f.next(buf) : f.previous(buf))) break;
    }
    (dir == 0 ? fwd : back) = seconds_since(t0) * 1e6 / rounds;
  }
  return {fwd, back};
}

void run(const fs::path& dir, std::size_t n, std::mt19937& rng) {
  std::printf("\n-- %zu names\n", n);
  const fs::path p = fresh_names_file(dir, "BENCH" + std::to_string(n) + ".FIL");
  NamesFile f;
  if (!f.open(p)) {
    std::fprintf(stderr, "open: %s\n", f.error_text().c_str());
    std::exit(1);
  }
  const double build = bulk_add(f, 0, n, 10000);
  std::printf("fill %zu names (batches of 10,000)           %9.2f s  (%.1f us/name)\n", n, build, build * 1e6 / n);

  for (NameKey k : {NameKey::Name, NameKey::Comp, NameKey::Zip}) {
    const PageFigures pf = page_reads(f, k, 2000, rng);
    const char* kn = k == NameKey::Name ? "name" : k == NameKey::Comp ? "company" : "zip";
    std::printf("position (%-7s key) + 12 next reads           %9.1f us\n", kn, pf.next12_us);
    std::printf("position (%-7s key) + 12 previous reads       %9.1f us\n", kn, pf.prev12_us);
  }

  // A position among a long run of equal keys: every "Smith James"-like duplicate.
  {
    NameRecord probe = generated(0);
    std::int32_t mid = 0;
    f.set_position(NameKey::Name, probe);
    NameRecord buf;
    std::size_t dups = 0;
    const std::string key = NamesFile::key_bytes(NameKey::Name, probe);
    while (f.next(buf) && NamesFile::key_bytes(NameKey::Name, buf) == key) {
      ++dups;
      if (dups == 1 || dups % 2 == 0) mid = f.record_number();
    }
    const int rounds = 2000;
    const auto t0 = Clock::now();
    for (int i = 0; i < rounds; ++i) {
      f.set_position_at(NameKey::Name, probe, mid);
      for (int k = 0; k < 12; ++k) f.next(buf);
    }
    std::printf("position inside %zu equal keys + 12 next reads   %9.1f us\n", dups,
                seconds_since(t0) * 1e6 / rounds);
  }

  {
    const int rounds = 20000;
    NameRecord buf;
    const auto t0 = Clock::now();
    for (int i = 0; i < rounds; ++i) f.get(static_cast<std::int32_t>(1 + rng() % n), buf);
    std::printf("get by record number                           %9.1f us\n", seconds_since(t0) * 1e6 / rounds);
  }
  {
    const int rounds = 200;
    const auto t0 = Clock::now();
    for (int i = 0; i < rounds; ++i) f.add(generated(n + static_cast<std::size_t>(i)));
    std::printf("add one name (own durable commit)              %9.1f us\n", seconds_since(t0) * 1e6 / rounds);
  }
  {
    const auto t0 = Clock::now();
    f.build_key(NameKey::Zip);
    std::printf("rebuild zip key (nothing changed)              %9.2f s\n", seconds_since(t0));
  }
  f.close();
  fs::remove(p);
}

void bulk_comparison(const fs::path& dir) {
  const std::size_t n = 100000;
  std::printf("\n-- bulk add of %zu names into an empty file\n", n);
  for (int batch : {1000, 10000, 100000}) {
    const fs::path p = fresh_names_file(dir, "BULK.FIL");
    NamesFile f;
    f.open(p);
    const double t = bulk_add(f, 0, n, batch);
    std::printf("IndexedFile, commit every %-6d               %9.3f s\n", batch, t);
    f.close();
  }
  const fs::path p = fresh_names_file(dir, "BULK.FIL");
  const double plain = plain_sqlite_insert(p, n);
  std::printf("plain SQLite, one transaction                  %9.3f s\n", plain);
  fs::remove(p);
}

}  // namespace

int main(int argc, char** argv) {
  bool quick = false;
  fs::path dir = fs::temp_directory_path() / "rostella-bench-data";
  for (int i = 1; i < argc; ++i) {
    if (std::strcmp(argv[i], "--quick") == 0)
      quick = true;
    else
      dir = argv[i];
  }
  fs::create_directories(dir);
  std::printf("SQLite %s, files in %s\n", sqlite3_libversion(), dir.c_str());
  std::mt19937 rng(12345);
  bulk_comparison(dir);
  run(dir, 100000, rng);
  if (!quick) run(dir, 1000000, rng);
  return 0;
}
