// A bulk run: its writes in batches that are on the disk whenever it asks a question and when it
// stops; a failed write that stops it with the file's own words; a count that says only what
// was committed, also when a full disk takes the rest of a batch with it.
#include "system/bulk_run.hpp"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "procedures/catalogue.hpp"
#include "support/filling_disk.hpp"
#include "support/page_limit.hpp"
#include "support/test_app.hpp"

namespace rostella {
namespace {

using testing::FillingDisk;
using testing::PageLimit;
using testing::TestApp;

NameRecord name(int i) {
  NameRecord n;
  n.NAM_LAST = "Name" + std::to_string(i);
  n.NAM_FIRST = "First";
  return n;
}

DateRecord date(int i) {
  DateRecord d;
  d.DAT_KIND = "D";
  d.DAT_MONTH = "03";
  d.DAT_DAY = "15";
  d.DAT_LINE1 = "Date " + std::to_string(i);
  return d;
}

TEST(BulkRun, WhatItDidIsOnTheDiskWhenItAsksAndWhenItStops) {
  TestApp t;
  // Another connection sees only what is committed.
  NamesFile names;
  DatesFile dates;
  ASSERT_TRUE(names.open(t.dir / "NAMES.FIL"));
  ASSERT_TRUE(dates.open(t.dir / "DATES.FIL"));

  BulkRun run(t.app, "Test run");
  for (int i = 0; i < 3; ++i) ASSERT_TRUE(run.add(name(i)));
  ASSERT_TRUE(run.add(date(0)));
  EXPECT_EQ(names.count(), 0);  // one batch, still open
  EXPECT_EQ(dates.count(), 0);
  EXPECT_FALSE(run.stop_asked());  // no key: no question, nothing waits

  // The question is on the screen before the commit runs (which may take a while after a
  // large batch), and the commit is done before the answer is read.
  std::vector<bool> shown_at_commit;
  t.screen.set_before_wait([&] {
    shown_at_commit.push_back(t.term.dump().find("Quit this? Y/N") != std::string::npos);
    t.app.before_wait();
  });
  t.term.push_keys({key::Esc, 'N'});
  EXPECT_FALSE(run.stop_asked());
  EXPECT_EQ(shown_at_commit, std::vector<bool>{true});
  EXPECT_EQ(names.count(), 3);  // committed before the question waited for its answer
  EXPECT_EQ(dates.count(), 1);
  EXPECT_TRUE(t.app.names_file.in_batch());

  DateRecord d;
  t.app.dates_file.set_before_first(DateKey::Date);
  ASSERT_TRUE(t.app.dates_file.next(d));
  ASSERT_TRUE(run.remove_date());
  ASSERT_TRUE(run.add(name(3)));
  t.term.push_keys({key::Esc, 'Y'});
  EXPECT_TRUE(run.stop_asked());
  EXPECT_FALSE(t.app.names_file.in_batch());  // the Y finished the run
  EXPECT_FALSE(t.app.dates_file.in_batch());
  EXPECT_EQ(names.count(), 4);
  EXPECT_EQ(dates.count(), 0);
  EXPECT_EQ(run.written(), 6);
  EXPECT_EQ(run.done(), 6);
  EXPECT_TRUE(run.finish());
  EXPECT_FALSE(run.add(name(4)));  // a finished run writes nothing more
  EXPECT_EQ(names.count(), 4);
}

// Esc while a batch's commit is under way (held in its first write here) is answered before the
// commit ends: the question is on the screen with the commit still going on, and the commit is
// waited for before the answer is read; N goes on, Y stops the run with the count committed.
TEST(BulkRun, EscDuringACommitIsAnsweredWhileTheCommitGoesOn) {
  FillingDisk disk;  // before the files, which are on it, and gone after them
  TestApp t;
  NamesFile names;
  ASSERT_TRUE(names.open(t.dir / "NAMES.FIL"));
  std::vector<bool> asked_during_commit;
  t.screen.set_before_wait([&] {
    asked_during_commit.push_back(t.term.dump().find("Quit this? Y/N") != std::string::npos &&
                                  t.app.names_file.commit_under_way());
    FillingDisk::release();
    t.app.before_wait();
  });

  BulkRun run(t.app, "Test run", BatchLimits{.writes = 2});
  ASSERT_TRUE(run.add(name(0)));
  FillingDisk::hold();
  t.term.push_keys({key::Esc, 'N'});
  ASSERT_TRUE(run.add(name(1)));  // the batch's commit, and the question while it goes on
  EXPECT_EQ(asked_during_commit, std::vector<bool>{true});
  EXPECT_EQ(run.done(), 2);
  EXPECT_EQ(names.count(), 2);
  EXPECT_FALSE(run.stop_asked());

  ASSERT_TRUE(run.add(name(2)));
  FillingDisk::hold();
  t.term.push_keys({key::Esc, 'Y'});
  ASSERT_TRUE(run.add(name(3)));
  EXPECT_EQ(asked_during_commit, (std::vector<bool>{true, true}));
  EXPECT_FALSE(t.app.names_file.in_batch());  // the Y finished the run
  EXPECT_TRUE(run.stop_asked());              // and the run's next poll stops it, asking nothing
  EXPECT_EQ(asked_during_commit.size(), 2U);
  EXPECT_FALSE(run.add(name(4)));
  EXPECT_FALSE(run.failed());
  EXPECT_EQ(run.done(), 4);
  EXPECT_EQ(names.count(), 4);
}

// A run whose deletes are gathered: the running count says only what is deleted, and Esc's
// question has the gathered deletes made and committed before it waits, so that after Y the
// count, the file and another connection agree.
TEST(BulkRun, DeletesGatheredAreMadeAndCommittedBeforeTheQuestion) {
  TestApp t;
  for (int i = 0; i < 10; ++i) ASSERT_TRUE(t.app.dates_file.add(date(i)));
  DatesFile other;
  ASSERT_TRUE(other.open(t.dir / "DATES.FIL"));
  BulkRun run(t.app, "Test run", {.removes_gathered = 100, .gather_seconds = 60});
  DateRecord d;
  t.app.dates_file.set_before_first(DateKey::Date);
  for (int i = 0; i < 6; ++i) {
    ASSERT_TRUE(t.app.dates_file.next(d));
    ASSERT_TRUE(run.remove_date()) << run.error_text();
  }
  EXPECT_EQ(run.written(), 1);  // the first delete of the transaction; five gathered
  std::vector<std::int64_t> committed_at_question;
  t.screen.set_before_wait([&] {
    t.app.before_wait();
    committed_at_question.push_back(other.count());
  });
  t.term.push_keys({key::Esc, 'Y'});
  EXPECT_TRUE(run.stop_asked());
  EXPECT_EQ(committed_at_question, std::vector<std::int64_t>{4});
  EXPECT_EQ(run.written(), 6);
  EXPECT_EQ(run.done(), 6);
  EXPECT_EQ(other.count(), 4);
  EXPECT_EQ(t.app.dates_file.count(), 4);
}

TEST(BulkRun, AFailedWriteStopsTheRunWithItsOwnWordsAndWhatWasDoneStays) {
  TestApp t;
  for (int i = 1; i <= 2; ++i) ASSERT_TRUE(t.app.names_file.add(name(i)));
  NamesFile other;
  ASSERT_TRUE(other.open(t.dir / "NAMES.FIL"));

  BulkRun run(t.app, "Test run");
  NameRecord r;
  ASSERT_TRUE(t.app.names_file.get(1, r));
  r.NAM_CITY = "Revised";
  ASSERT_TRUE(run.put(r));
  ASSERT_TRUE(t.app.names_file.get(2, r));
  // Another program changes the second name after the run read it (while the run waited for a
  // key, which is when it holds no write lock).
  t.app.before_wait();
  NameRecord theirs;
  ASSERT_TRUE(other.get(2, theirs));
  theirs.NAM_CITY = "Theirs";
  ASSERT_TRUE(other.put(theirs)) << other.error_text();
  r.NAM_CITY = "Revised";
  EXPECT_FALSE(run.put(r));
  EXPECT_TRUE(run.failed());
  EXPECT_EQ(run.error_text(), "Record changed elsewhere");
  EXPECT_EQ(run.error_message(), "NAMES Record changed elsewhere");
  EXPECT_FALSE(run.add(name(3)));  // stopped: nothing more is written
  EXPECT_FALSE(run.finish());

  EXPECT_EQ(run.written(), 1);
  EXPECT_EQ(run.done(), 1);
  ASSERT_TRUE(other.get(1, r));
  EXPECT_EQ(r.NAM_CITY, "Revised");
  ASSERT_TRUE(other.get(2, r));
  EXPECT_EQ(r.NAM_CITY, "Theirs");
  EXPECT_EQ(other.count(), 2);
}

TEST(BulkRun, OnAFullDiskTheCountIsWhatIsInTheFile) {
  TestApp t;
  const auto path = t.dir / "NAMES.FIL";
  t.app.names_file.close();  // folds the WAL into the file, whose size sets the limit
  PageLimit limit(path, 8);
  ASSERT_TRUE(t.app.names_file.open(path));

  BulkRun run(t.app, "Test run");
  NameRecord n = name(0);
  n.NAM_ADDR1 = std::string(33, 'x');
  int added = 0;
  while (added < 5000 && run.add(n)) ++added;
  ASSERT_LT(added, 5000) << "the disk never filled";
  EXPECT_TRUE(run.failed());
  EXPECT_EQ(run.error_message(), "NAMES File System Error (database or disk is full)");
  EXPECT_EQ(run.written(), added);
  run.finish();
  const std::int64_t done = run.done();

  t.app.names_file.close();
  NamesFile f;
  ASSERT_TRUE(f.open(path)) << f.error_text();
  std::int64_t stored = 0;
  f.set_before_first(NameKey::Name);
  while (f.next(n)) ++stored;
  // Whether the failure took the open batch with it or only its own write (SQLite may do
  // either on a full disk), nothing is counted that is not in the file.
  EXPECT_EQ(done, stored);
  EXPECT_LE(done, run.written());
}

}  // namespace
}  // namespace rostella
