// The checkpointer's thread runs beside a bulk run, which the screen answers on the program's
// thread: the terminal's signals must keep going there.
#include "data/wal_checkpointer.hpp"

#include <gtest/gtest.h>
#include <sqlite3.h>

#include <set>
#include <string>

#include "support/temp_dir.hpp"
#include "support/thread_signals.hpp"

namespace rostella::testing {
namespace {

TEST(WalCheckpointer, ItsThreadLeavesTheTerminalsSignalsToTheProgramsThread) {
  TempDir dir;
  const auto file = dir / "FILE.FIL";
  sqlite3* db = nullptr;
  ASSERT_EQ(sqlite3_open(file.c_str(), &db), SQLITE_OK);
  ASSERT_EQ(sqlite3_exec(db, "PRAGMA journal_mode = WAL; CREATE TABLE t (x);", nullptr, nullptr, nullptr),
            SQLITE_OK);

  const std::set<std::string> before = threads();
  WalCheckpointer checkpointer;
  ASSERT_TRUE(checkpointer.start(file));
  const std::set<std::string> added = threads_since(before);
  ASSERT_EQ(added.size(), 1u);
  expect_terminal_signals_left_to_the_program(*added.begin());
  checkpointer.stop();
  EXPECT_TRUE(threads_since(before).empty());
  sqlite3_close(db);
}

}  // namespace
}  // namespace rostella::testing
