// Before every wait for a key the App has the data files let go of what they hold: a run of
// reads (its snapshot) and the writes of an open batch.
#include <gtest/gtest.h>
#include <sqlite3.h>

#include "support/test_app.hpp"

namespace rostella {
namespace {

TEST(AppWait, AWaitForAKeyEndsTheRunOfReadsAndCommitsTheOpenBatch) {
  testing::TestApp t;
  NamesFile& f = t.app.names_file;
  NameRecord n;
  for (const char* last : {"Adams", "Baker", "Clark"}) {
    n.NAM_LAST = last;
    ASSERT_TRUE(f.add(n)) << f.error_text();
  }
  ASSERT_TRUE(f.begin_batch());
  n.NAM_LAST = "Davis";
  ASSERT_TRUE(f.add(n));
  f.set_before_first(NameKey::Name);
  ASSERT_TRUE(f.next(n));              // a list's page, read inside the batch
  EXPECT_EQ(f.committed_writes(), 3);  // the three single writes

  t.term.push_key('x');
  EXPECT_EQ(t.screen.read_key(), KeyCode{'x'});
  EXPECT_EQ(f.committed_writes(), 4);
  EXPECT_TRUE(f.in_batch());

  // Nothing held: another program writes and checkpoints all of it, and sees the batch's name.
  sqlite3* other = nullptr;
  ASSERT_EQ(sqlite3_open((t.dir / "NAMES.FIL").c_str(), &other), SQLITE_OK);
  sqlite3_busy_timeout(other, 0);
  EXPECT_EQ(sqlite3_exec(other, "UPDATE names SET NAM_CITY = 'x' WHERE NAM_LAST = 'Davis'", nullptr, nullptr,
                         nullptr),
            SQLITE_OK);
  int log = -1, done = -2;
  EXPECT_EQ(sqlite3_wal_checkpoint_v2(other, nullptr, SQLITE_CHECKPOINT_PASSIVE, &log, &done), SQLITE_OK);
  EXPECT_EQ(log, done);
  sqlite3_close(other);
  ASSERT_TRUE(f.end_batch()) << f.error_text();
}

}  // namespace
}  // namespace rostella
