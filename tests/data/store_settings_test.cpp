// The connection settings a benchmark may set through ROSTELLA_STORE: a name is taken only
// whole, and a value that is not a plain number >= 0 leaves the program's own.
#include <gtest/gtest.h>
#include <sqlite3.h>
#include <stdlib.h>

#include <string>

#include "data/indexed_file.hpp"
#include "support/temp_dir.hpp"

namespace rostella {
namespace {

TEST(StoreSettings, TheVariableNamesAValueWholeOrLeavesTheProgramsOwn) {
  struct Case {
    const char* variable;  // nullptr: not set
    std::int64_t cache_kib;
  };
  const Case cases[] = {
      {nullptr, 7},
      {"", 7},
      {"cache_kib=4096", 4096},
      {"mmap_bytes=0,cache_kib=2048", 2048},
      {"batch_cache_kib=8192", 7},  // another setting whose name ends the same
      {"batch_cache_kib=8192,cache_kib=16", 16},
      {"cache_kib=-5", 7},
      {"cache_kib=12x", 7},
      {"cache_kib=", 7},
      {"cache_kib", 7},
      {"cache_kib=99999999999999999999", 7},  // out of range
  };
  for (const Case& c : cases) {
    if (c.variable)
      ::setenv("ROSTELLA_STORE", c.variable, 1);
    else
      ::unsetenv("ROSTELLA_STORE");
    EXPECT_EQ(store_setting("cache_kib", 7), c.cache_kib) << (c.variable ? c.variable : "(not set)");
  }
  ::unsetenv("ROSTELLA_STORE");
}

// A statement journal past its bound in memory moves to a temporary file. A delete of every
// record of a file (the kept count's trigger makes it journal each page it frees, some MB here)
// goes through that move, with the store's settings, and deletes them all.
TEST(StoreSettings, AStatementWhoseJournalPassesTheBoundStillWrites) {
  testing::TempDir dir;
  const auto file = dir / "DATES.FIL";
  std::string err;
  ASSERT_TRUE(DatesFile::create(file, err)) << err;
  {
    DatesFile dates;
    ASSERT_TRUE(dates.open(file));
    ASSERT_TRUE(dates.begin_batch());
    for (int i = 0; i < 30000; ++i) {
      DateRecord d;
      d.DAT_KIND = "D";
      d.DAT_MONTH = "0" + std::to_string(1 + i % 9);
      d.DAT_LINE1 = "Journal " + std::to_string(i);
      ASSERT_TRUE(dates.add(d)) << dates.error_text();
    }
    ASSERT_TRUE(dates.end_batch());
  }
  ASSERT_TRUE(StoreSettings::configure_library());
  sqlite3* db = nullptr;
  ASSERT_EQ(sqlite3_open_v2(file.c_str(), &db, StoreSettings::open_flags(), nullptr), SQLITE_OK);
  EXPECT_EQ(sqlite3_exec(db, StoreSettings::connection_sql().c_str(), nullptr, nullptr, nullptr), SQLITE_OK);
  EXPECT_EQ(sqlite3_exec(db, "BEGIN IMMEDIATE; DELETE FROM dates; COMMIT;", nullptr, nullptr, nullptr),
            SQLITE_OK)
      << sqlite3_errmsg(db);
  sqlite3_close(db);
  DatesFile dates;
  ASSERT_TRUE(dates.open(file));
  EXPECT_EQ(dates.count(), 0);
}

}  // namespace
}  // namespace rostella
