// A change of categories or a mass name delete killed with SIGKILL in the middle of its run leaves
// a names file that passes SQLite's integrity check, holds its kept count, and shows whole
// batches only: the names the run reached are exactly the first ones of the name order.
#include <gtest/gtest.h>
#include <signal.h>
#include <sqlite3.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <cstdio>
#include <string>
#include <thread>
#include <vector>

#include "procedures/catalogue.hpp"
#include "support/test_app.hpp"

namespace rostella {
namespace {

using testing::TempDir;
using testing::test_now;

constexpr int kNames = 20000;

// The folder with kNames names, "N00001" ... in record order and in name order, each in
// category A.
void fill(const std::filesystem::path& dir) {
  std::string err;
  ASSERT_TRUE(create_data_files(dir, err)) << err;
  DataFiles files;
  ASSERT_TRUE(open_data_files(files, dir).ok);
  for (const char* code : {"A", "B"}) {
    CatRecord cat;
    cat.CAT_CODE = code;
    ASSERT_TRUE(files.cats_file.add(cat));
  }
  ASSERT_TRUE(files.names_file.begin_batch());
  for (int i = 1; i <= kNames; ++i) {
    NameRecord n;
    char last[8];
    std::snprintf(last, sizeof last, "N%05d", i);
    n.NAM_LAST = last;
    n.NAM_CATS[0] = "A";
    n.NAM_CHANGED = 80000;
    ASSERT_TRUE(files.names_file.add(n));
  }
  ASSERT_TRUE(files.names_file.end_batch());
}

// The child: the procedure over the folder, its keys typed ahead. Its batches commit every few
// milliseconds (a batch begun here is the one the run writes in), so that a good number of
// them are on the disk when it is killed.
[[noreturn]] void run_child(const std::filesystem::path& dir, void (*procedure)(App&),
                            const std::string& keys) {
  FixedClock clock(test_now());
  HeadlessTerminal term;
  Screen screen(term, clock);
  App app(screen, clock);
  if (!open_data_files(app, dir).ok) ::_exit(3);
  app.set.SET_CATEGORY = "A";
  if (!app.names_file.begin_batch(BatchLimits{.seconds = 0.005})) ::_exit(4);
  for (char k : keys) term.push_key(k == '\n' ? key::Enter : static_cast<KeyCode>(k));
  try {
    procedure(app);
  } catch (...) {
    ::_exit(5);
  }
  ::_exit(0);
}

std::int64_t single(sqlite3* db, const std::string& sql) {
  sqlite3_stmt* s = nullptr;
  if (sqlite3_prepare_v2(db, sql.c_str(), -1, &s, nullptr) != SQLITE_OK) return -1;
  const std::int64_t v = sqlite3_step(s) == SQLITE_ROW ? sqlite3_column_int64(s, 0) : -1;
  sqlite3_finalize(s);
  return v;
}

TEST(KilledBulkRun, LeavesAWholeFileOfWholeBatches) {
  const struct {
    const char* what;
    void (*procedure)(App&);
    const char* keys;
    const char* reached;  // the names the run has done, as an SQL condition
  } cases[] = {
      {"change of categories", REV_CATS, "A\nB\nY\n", "NAM_CATS1 = 'B'"},
      {"mass name delete", NAME_DEL, "Y\n", "0"},  // a deleted name is not in the table
  };
  for (const auto& c : cases) {
    TempDir dir;
    fill(dir.path());
    const auto names_fil = dir / "NAMES.FIL";
    const pid_t child = ::fork();
    ASSERT_GE(child, 0);
    if (child == 0) run_child(dir.path(), c.procedure, c.keys);

    // Wait until the run has committed some names, then kill it wherever it is.
    sqlite3* db = nullptr;
    ASSERT_EQ(sqlite3_open_v2(names_fil.c_str(), &db, SQLITE_OPEN_READONLY, nullptr), SQLITE_OK);
    const std::string reached_sql = std::string("SELECT count(*) FROM names WHERE ") + c.reached;
    const std::string present_sql = "SELECT count(*) FROM names";
    const auto give_up = std::chrono::steady_clock::now() + std::chrono::seconds(60);
    auto done = [&] { return single(db, reached_sql) + (kNames - single(db, present_sql)); };
    int status = 0;
    pid_t ended = 0;
    while (done() < 100 && std::chrono::steady_clock::now() < give_up &&
           (ended = ::waitpid(child, &status, WNOHANG)) == 0)
      std::this_thread::sleep_for(std::chrono::milliseconds(1));
    if (ended == 0) {
      ASSERT_EQ(::kill(child, SIGKILL), 0);
      ASSERT_EQ(::waitpid(child, &status, 0), child);
    }
    ASSERT_TRUE(WIFSIGNALED(status)) << c.what << ": the run ended before the kill, status " << status;
    sqlite3_close(db);

    ASSERT_EQ(sqlite3_open_v2(names_fil.c_str(), &db, SQLITE_OPEN_READWRITE, nullptr), SQLITE_OK);
    sqlite3_stmt* s = nullptr;
    ASSERT_EQ(sqlite3_prepare_v2(db, "PRAGMA integrity_check", -1, &s, nullptr), SQLITE_OK);
    ASSERT_EQ(sqlite3_step(s), SQLITE_ROW);
    EXPECT_STREQ(reinterpret_cast<const char*>(sqlite3_column_text(s, 0)), "ok") << c.what;
    sqlite3_finalize(s);
    // In name order (which is record order here): the names the run deleted are gone from
    // the front, the ones it rewrote come next, then the names it had not reached, untouched.
    struct Row {
      std::int64_t rowid;
      bool reached;
    };
    std::vector<Row> rows;
    const std::string order_sql =
        std::string("SELECT rowid, ") + c.reached + " FROM names ORDER BY NAM_NAMEKEY, rowid";
    ASSERT_EQ(sqlite3_prepare_v2(db, order_sql.c_str(), -1, &s, nullptr), SQLITE_OK);
    while (sqlite3_step(s) == SQLITE_ROW)
      rows.push_back({sqlite3_column_int64(s, 0), sqlite3_column_int(s, 1) != 0});
    sqlite3_finalize(s);
    sqlite3_close(db);
    const std::int64_t deleted = kNames - static_cast<std::int64_t>(rows.size());
    std::int64_t reached = deleted;
    for (const Row& r : rows) reached += r.reached;
    EXPECT_GT(reached, 0) << c.what;
    EXPECT_LT(reached, kNames) << c.what;
    for (std::size_t i = 0; i < rows.size(); ++i) {
      ASSERT_EQ(rows[i].rowid, deleted + 1 + static_cast<std::int64_t>(i))
          << c.what << ": a name lost or out of place";
      ASSERT_EQ(rows[i].reached, rows[i].rowid <= reached)
          << c.what << ": name " << rows[i].rowid << " of " << reached;
    }

    NamesFile f;
    ASSERT_TRUE(f.open(names_fil)) << f.error_text();
    EXPECT_EQ(f.count(), static_cast<std::int64_t>(rows.size()))
        << c.what << ": the kept count holds the rows";
  }
}

}  // namespace
}  // namespace rostella
