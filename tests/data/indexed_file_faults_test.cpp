// The indexed files under faults: another program writing the same file, damaged and truncated
// files, a full disk. Each fault must come back as itself, with SQLite's own words, and write
// nothing it should not.
#include <gtest/gtest.h>
#include <sqlite3.h>

#include <array>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "data/indexed_file.hpp"
#include "support/filling_disk.hpp"
#include "support/page_limit.hpp"
#include "support/temp_dir.hpp"

namespace rostella {
namespace {

using testing::FillingDisk;
using testing::PageLimit;
using testing::TempDir;

// Record i of each kind; distinct i give distinct records.
template <class R>
R sample(int i);
template <>
NameRecord sample(int i) {
  NameRecord n;
  n.NAM_LAST = "Name" + std::to_string(i);
  n.NAM_CITY = "City" + std::to_string(i);
  return n;
}
template <>
CatRecord sample(int i) {
  CatRecord c;
  c.CAT_CODE = "C" + std::to_string(i);
  c.CAT_DESC = "Description " + std::to_string(i);
  return c;
}
template <>
DateRecord sample(int i) {
  DateRecord d;
  d.DAT_KIND = "D";
  d.DAT_MONTH = "03";
  d.DAT_DAY = "15";
  d.DAT_LINE1 = "Date " + std::to_string(i);
  d.DAT_NOTES[1] = "note " + std::to_string(i);
  return d;
}

template <class R>
class TwoProgramsOnOneFile : public ::testing::Test {
 protected:
  void SetUp() override {
    std::string err;
    ASSERT_TRUE(IndexedFile<R>::create(path, err)) << err;
    ASSERT_TRUE(one.open(path)) << one.error_text();
    ASSERT_TRUE(other.open(path)) << other.error_text();
    for (int i = 1; i <= 3; ++i) ASSERT_TRUE(one.add(sample<R>(i))) << one.error_text();
  }
  R stored(int recno) {
    R r;
    EXPECT_TRUE(one.get(recno, r)) << one.error_text();
    return r;
  }
  TempDir dir;
  const std::filesystem::path path = dir / "FILE.FIL";
  IndexedFile<R> one, other;
};

using RecordKinds = ::testing::Types<NameRecord, CatRecord, DateRecord>;
TYPED_TEST_SUITE(TwoProgramsOnOneFile, RecordKinds);

TYPED_TEST(TwoProgramsOnOneFile, AWriteOverAChangeMadeSinceTheReadIsRefusedAndWritesNothing) {
  using R = TypeParam;
  R mine, theirs;
  ASSERT_TRUE(this->other.get(1, mine));
  ASSERT_TRUE(this->one.get(1, theirs));
  theirs = sample<R>(10);
  ASSERT_TRUE(this->one.put(theirs));

  R edited = sample<R>(20);
  EXPECT_FALSE(this->other.put(edited));
  EXPECT_EQ(this->other.error(), FileError::ChangedElsewhere);
  EXPECT_EQ(this->other.error_text(), "Record changed elsewhere");
  EXPECT_EQ(this->stored(1), theirs);
  EXPECT_FALSE(this->other.remove());
  EXPECT_EQ(this->other.error(), FileError::ChangedElsewhere);
  EXPECT_EQ(this->one.count(), 3);

  // Read again, the record as it now is takes the change; the refusals left no transaction open.
  ASSERT_TRUE(this->other.get(1, mine));
  EXPECT_EQ(mine, theirs);
  ASSERT_TRUE(this->other.put(edited)) << this->other.error_text();
  EXPECT_EQ(this->stored(1), edited);
  ASSERT_TRUE(this->one.add(sample<R>(4))) << this->one.error_text();
}

TYPED_TEST(TwoProgramsOnOneFile, AWriteToARecordDeletedSinceTheReadIsRefused) {
  using R = TypeParam;
  R mine, theirs;
  ASSERT_TRUE(this->other.get(2, mine));
  ASSERT_TRUE(this->one.get(2, theirs));
  ASSERT_TRUE(this->one.remove());

  EXPECT_FALSE(this->other.put(sample<R>(20)));
  EXPECT_EQ(this->other.error(), FileError::DeletedElsewhere);
  EXPECT_EQ(this->other.error_text(), "Record deleted elsewhere");
  EXPECT_FALSE(this->other.remove());
  EXPECT_EQ(this->other.error(), FileError::DeletedElsewhere);
  EXPECT_FALSE(this->one.get(2, theirs));
  EXPECT_EQ(this->one.error(), FileError::RecordNotFound);  // not written back
  EXPECT_EQ(this->one.count(), 2);
}

TYPED_TEST(TwoProgramsOnOneFile, AFormKeepsWhatItReadAcrossOtherReadsOfTheFile) {
  using R = TypeParam;
  R r;
  ASSERT_TRUE(this->other.get(1, r));
  const auto seen = this->other.seen();
  EXPECT_EQ(seen.recno, 1);
  ASSERT_TRUE(this->other.get(3, r));  // a lookup while the form is open

  const R edited = sample<R>(20);
  ASSERT_TRUE(this->other.put(edited, seen)) << this->other.error_text();
  EXPECT_EQ(this->stored(1), edited);
  EXPECT_EQ(this->stored(3), sample<R>(3));
  EXPECT_EQ(this->other.record_number(), 1);

  // The same seen is stale now that it was written over.
  EXPECT_FALSE(this->other.remove(seen));
  EXPECT_EQ(this->other.error(), FileError::ChangedElsewhere);
  ASSERT_TRUE(this->other.remove(this->other.seen())) << this->other.error_text();
  EXPECT_EQ(this->one.count(), 2);
}

// A bulk writer reads and writes inside its batch's transaction, where no other program can
// write; once that transaction is committed (before a question, say), a record read in it is
// checked again, and another program's change since is refused as anywhere else.
TYPED_TEST(TwoProgramsOnOneFile, ABatchTrustsOnlyWhatItReadInTheTransactionStillOpen) {
  using R = TypeParam;
  R r;
  ASSERT_TRUE(this->other.begin_batch());
  ASSERT_TRUE(this->other.add(sample<R>(4)));  // the batch's transaction is open
  ASSERT_TRUE(this->other.get(1, r));
  ASSERT_TRUE(this->other.remove()) << this->other.error_text();  // read in it: as stored
  ASSERT_TRUE(this->other.get(2, r));
  this->other.commit_batch();  // the transaction ends; the read of record 2 was in it
  R theirs;
  ASSERT_TRUE(this->one.get(2, theirs));
  ASSERT_TRUE(this->one.put(sample<R>(10))) << this->one.error_text();
  EXPECT_FALSE(this->other.remove());
  EXPECT_EQ(this->other.error(), FileError::ChangedElsewhere);
  ASSERT_TRUE(this->other.end_batch()) << this->other.error_text();
  EXPECT_EQ(this->stored(2), sample<R>(10));
  EXPECT_EQ(this->one.count(), 3);
}

// A list pages through the file while another program adds and deletes between two pages.
// The statements of reads are prepared at their first use, after the open: a column another
// program took away meanwhile is the file's error there, never a crash or an end of the list.
TEST(ListBesideAnotherProgram, AColumnTakenAwayAfterTheOpenIsAnErrorOfTheFirstReadThatNeedsIt) {
  TempDir dir;
  const auto p = dir / "NAMES.FIL";
  std::string err;
  ASSERT_TRUE(NamesFile::create(p, err)) << err;
  NamesFile list;
  ASSERT_TRUE(list.open(p));
  ASSERT_TRUE(list.add(sample<NameRecord>(1)));
  sqlite3* other = nullptr;
  ASSERT_EQ(sqlite3_open(p.c_str(), &other), SQLITE_OK);
  ASSERT_EQ(sqlite3_exec(other, "ALTER TABLE names DROP COLUMN NAM_CITY", nullptr, nullptr, nullptr),
            SQLITE_OK)
      << sqlite3_errmsg(other);
  sqlite3_close(other);
  NameRecord r;
  EXPECT_FALSE(list.get(1, r));
  EXPECT_EQ(list.error(), FileError::Storage);
  EXPECT_NE(list.error_text().find("NAM_CITY"), std::string::npos) << list.error_text();
  list.set_before_first(NameKey::Name);
  EXPECT_FALSE(list.next(r));
  EXPECT_EQ(list.error(), FileError::Storage) << list.error_text();
  EXPECT_FALSE(list.add(sample<NameRecord>(2)));
  EXPECT_EQ(list.error(), FileError::Storage) << list.error_text();
}

TEST(ListBesideAnotherProgram, SeesWhatAnotherWroteOnItsNextPageAndHoldsNoSnapshotMeanwhile) {
  TempDir dir;
  const auto p = dir / "NAMES.FIL";
  std::string err;
  ASSERT_TRUE(NamesFile::create(p, err)) << err;
  NamesFile list;
  ASSERT_TRUE(list.open(p));
  for (int i = 10; i < 40; ++i) ASSERT_TRUE(list.add(sample<NameRecord>(i)));  // Name10 .. Name39

  sqlite3* other = nullptr;
  ASSERT_EQ(sqlite3_open(p.c_str(), &other), SQLITE_OK);
  auto checkpoint_is_complete = [&] {
    int log = -1, done = -1;
    EXPECT_EQ(sqlite3_wal_checkpoint_v2(other, nullptr, SQLITE_CHECKPOINT_PASSIVE, &log, &done), SQLITE_OK);
    return log == done;
  };
  auto page = [&] {
    std::vector<std::string> rows;
    NameRecord r;
    for (int i = 0; i < 10 && list.next(r); ++i) rows.push_back(r.NAM_LAST.clipped());
    return rows;
  };

  list.set_before_first(NameKey::Name);
  EXPECT_EQ(page().back(), "Name19");
  // A stream still running holds its snapshot: the other program's commit cannot be
  // checkpointed past it. That is why the run of reads ends before every wait.
  ASSERT_EQ(sqlite3_exec(other, "UPDATE names SET NAM_CITY = 'x' WHERE rowid = 1", nullptr, nullptr, nullptr),
            SQLITE_OK);
  EXPECT_FALSE(checkpoint_is_complete());
  list.end_reads();
  EXPECT_TRUE(checkpoint_is_complete());

  // An add and a delete in the next page, made while the list waits.
  NamesFile writer;
  ASSERT_TRUE(writer.open(p));
  NameRecord added = sample<NameRecord>(0);
  added.NAM_LAST = "Name205";
  ASSERT_TRUE(writer.add(added));
  NameRecord gone;
  ASSERT_TRUE(writer.get(13, gone));  // Name22
  ASSERT_TRUE(writer.remove());
  EXPECT_TRUE(checkpoint_is_complete());

  EXPECT_EQ(page(), (std::vector<std::string>{"Name20", "Name205", "Name21", "Name23", "Name24", "Name25",
                                              "Name26", "Name27", "Name28", "Name29"}));
  sqlite3_close(other);
}

// ---- damaged files -----------------------------------------------------------------------

std::filesystem::path names_file_of(const TempDir& dir, int names) {
  const auto p = dir / "NAMES.FIL";
  std::string err;
  EXPECT_TRUE(NamesFile::create(p, err)) << err;
  NamesFile f;
  EXPECT_TRUE(f.open(p));
  EXPECT_TRUE(f.begin_batch(names));
  for (int i = 0; i < names; ++i) {
    NameRecord n = sample<NameRecord>(i);
    n.NAM_ADDR1 = std::string(30, static_cast<char>('a' + i % 26));  // a few records a page
    EXPECT_TRUE(f.add(n)) << f.error_text();
  }
  return p;  // closing folds the WAL into the file
}

void overwrite(const std::filesystem::path& p, std::uintmax_t from, std::uintmax_t to, char byte) {
  std::fstream io(p, std::ios::in | std::ios::out | std::ios::binary);
  io.seekp(static_cast<std::streamoff>(from));
  const std::string bytes(to - from, byte);
  io.write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
}

TEST(DamagedFile, ReadingToTheEndStopsOnTheErrorNotOnAnEndOfFile) {
  TempDir dir;
  const auto p = names_file_of(dir, 400);
  const auto size = std::filesystem::file_size(p);
  overwrite(p, size / 2 / 4096 * 4096, size, '\0');  // the second half of the pages zeroed

  NamesFile f;
  ASSERT_TRUE(f.open(p)) << f.error_text();
  NameRecord r;
  int read = 0;
  f.set_before_first(NameKey::Name);
  while (f.next(r)) ++read;
  EXPECT_LT(read, 400);
  EXPECT_TRUE(f.failed());
  EXPECT_FALSE(f.eof());
  EXPECT_EQ(f.error(), FileError::Storage);
  EXPECT_EQ(f.error_message(), "NAMES File System Error (database disk image is malformed)");
}

TEST(DamagedFile, ATruncatedFileSaysWhatIsWrongWithIt) {
  TempDir dir;
  const auto p = names_file_of(dir, 400);
  std::filesystem::resize_file(p, 3 * 4096);

  NamesFile f;
  EXPECT_FALSE(f.open(p));
  EXPECT_EQ(f.error_message(), "NAMES File System Error (database disk image is malformed)");
  EXPECT_FALSE(f.is_open());
}

// Another program cuts the file short while a run of reads is under way (a long print): the
// run stops on the file's error, never in a crash, and the file is still there to close.
TEST(DamagedFile, AFileCutShortDuringARunOfReadsStopsTheRunOnTheError) {
  TempDir dir;
  const auto p = names_file_of(dir, 3000);
  NamesFile f;
  ASSERT_TRUE(f.open(p)) << f.error_text();
  NameRecord r;
  f.set_before_first(NameKey::Name);
  for (int i = 0; i < 10; ++i) ASSERT_TRUE(f.next(r)) << f.error_text();
  std::filesystem::resize_file(p, 4 * 4096);
  int read = 10;
  while (f.next(r)) ++read;
  EXPECT_LT(read, 3000);
  EXPECT_TRUE(f.failed());
  EXPECT_EQ(f.error_message(), "NAMES File System Error (database disk image is malformed)");
  f.close();
}

// ---- a full disk -------------------------------------------------------------------------

TEST(FullDisk, AFailedCommitSaysTheDiskIsFullWritesNothingAndTheFileGoesOnWorking) {
  TempDir dir;
  const auto p = names_file_of(dir, 10);
  FillingDisk disk;
  NamesFile f;
  ASSERT_TRUE(f.open(p)) << f.error_text();
  NameRecord r;
  ASSERT_TRUE(f.get(3, r));

  FillingDisk::full(true);
  EXPECT_FALSE(f.add(sample<NameRecord>(100)));
  EXPECT_EQ(f.error_message(), "NAMES File System Error (database or disk is full)");
  r.NAM_CITY = "Changed";
  EXPECT_FALSE(f.put(r));
  EXPECT_EQ(f.error_message(), "NAMES File System Error (database or disk is full)");

  FillingDisk::full(false);
  EXPECT_EQ(f.count(), 10);
  NameRecord now;
  ASSERT_TRUE(f.get(3, now));
  EXPECT_EQ(now.NAM_CITY, sample<NameRecord>(2).NAM_CITY);
  ASSERT_TRUE(f.put(r)) << f.error_text();
  ASSERT_TRUE(f.add(sample<NameRecord>(100))) << f.error_text();
  EXPECT_EQ(f.count(), 11);
}

TEST(FullDisk, ABatchCommittedBeforeAWaitThatFailsSaysSoAtItsNextWrite) {
  TempDir dir;
  const auto p = names_file_of(dir, 10);
  FillingDisk disk;
  NamesFile f;
  ASSERT_TRUE(f.open(p)) << f.error_text();
  ASSERT_TRUE(f.begin_batch());
  ASSERT_TRUE(f.add(sample<NameRecord>(100)));
  FillingDisk::full(true);
  f.commit_batch();
  EXPECT_EQ(f.error(), FileError::None);  // nothing was asked of the file by its user
  FillingDisk::full(false);
  EXPECT_FALSE(f.add(sample<NameRecord>(101)));
  EXPECT_EQ(f.error_message(), "NAMES File System Error (database or disk is full)");
  EXPECT_EQ(f.committed_writes(), 0);
  ASSERT_TRUE(f.add(sample<NameRecord>(102))) << f.error_text();  // said once, then on
  ASSERT_TRUE(f.end_batch()) << f.error_text();
  EXPECT_EQ(f.count(), 11);
}

// A batch's commit that a waiting key cut short goes on beside the program: the write that made
// it returns with the commit under way and nothing of it counted; the next use of the file
// waits for it; a failure of it is the batch's, said at its next write, with nothing of the
// batch counted or kept.
TEST(FullDisk, ACommitUnderWayIsWaitedForByTheNextUseAndItsFailureIsTheBatchs) {
  for (const bool disk_full : {false, true}) {
    SCOPED_TRACE(disk_full ? "the disk full at the commit" : "the commit goes through");
    TempDir dir;
    const auto p = names_file_of(dir, 10);
    FillingDisk disk;
    NamesFile f;
    ASSERT_TRUE(f.open(p)) << f.error_text();
    ASSERT_TRUE(f.begin_batch(BatchLimits{.writes = 2, .key_waiting = [] { return true; }}));
    ASSERT_TRUE(f.add(sample<NameRecord>(100))) << f.error_text();
    FillingDisk::hold();  // the commit stays in its first write until released
    FillingDisk::full(disk_full);
    ASSERT_TRUE(f.add(sample<NameRecord>(101))) << f.error_text();  // the batch's second write: its commit
    // The commit's thread may come to its first write only after the add has returned.
    ASSERT_TRUE(FillingDisk::wait_for_a_held_write());
    EXPECT_TRUE(f.commit_under_way());
    EXPECT_EQ(f.committed_writes(), 0);
    FillingDisk::release();
    EXPECT_EQ(f.count(), disk_full ? 10 : 12);  // after the commit's end
    EXPECT_EQ(f.error(), FileError::None);
    EXPECT_FALSE(f.commit_under_way());
    EXPECT_GT(FillingDisk::held_writes(), 0);  // the commit wrote from another thread
    EXPECT_EQ(f.committed_writes(), disk_full ? 0 : 2);

    FillingDisk::full(false);
    EXPECT_EQ(f.add(sample<NameRecord>(102)), !disk_full);
    EXPECT_EQ(f.error_message(), disk_full ? "NAMES File System Error (database or disk is full)" : "NAMES ");
    ASSERT_TRUE(f.add(sample<NameRecord>(103))) << f.error_text();  // said once, then on
    ASSERT_TRUE(f.end_batch()) << f.error_text();
    f.close();
    ASSERT_TRUE(f.open(p)) << f.error_text();
    EXPECT_EQ(f.count(), disk_full ? 11 : 14);
  }
}

TEST(FullDisk, ABatchThatRunsOutOfRoomKeepsExactlyItsAcknowledgedCommits) {
  TempDir dir;
  const auto p = names_file_of(dir, 10);
  PageLimit limit(p, 8);
  NamesFile f;
  ASSERT_TRUE(f.open(p)) << f.error_text();
  ASSERT_TRUE(f.begin_batch(50));
  int added = 0;
  NameRecord n = sample<NameRecord>(0);
  n.NAM_ADDR1 = std::string(33, 'x');
  while (added < 5000 && f.add(n)) ++added;
  ASSERT_LT(added, 5000);
  EXPECT_EQ(f.error_message(), "NAMES File System Error (database or disk is full)");
  EXPECT_GT(f.committed_writes(), 0);
  static_cast<void>(f.end_batch());  // commits what the failure left of the batch, if it can
  const std::int64_t committed = f.committed_writes();
  f.close();
  ASSERT_TRUE(f.open(p)) << f.error_text();
  std::int64_t stored = 0;
  f.set_before_first(NameKey::Zip);
  while (f.next(n)) ++stored;
  EXPECT_EQ(stored, 10 + committed);
  EXPECT_EQ(f.count(), stored);
}
}  // namespace
}  // namespace rostella
