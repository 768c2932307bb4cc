#include "data/indexed_file.hpp"

#include <gtest/gtest.h>
#include <sqlite3.h>

#include <algorithm>
#include <chrono>
#include <fstream>
#include <iterator>
#include <string>
#include <thread>
#include <vector>

#include "data/file_identity.hpp"
#include "support/file_bytes.hpp"
#include "support/temp_dir.hpp"

namespace rostella {
namespace {

using testing::file_bytes;
using testing::TempDir;

NameRecord name(std::string_view id, std::string_view last, std::string_view first = "",
                std::string_view company = "", std::string_view zip = "") {
  NameRecord n;
  n.NAM_TITLE = id;  // the tests tell records apart by their title
  n.NAM_LAST = last;
  n.NAM_FIRST = first;
  n.NAM_COMPANY = company;
  n.NAM_ZIP = zip;
  return n;
}

DateRecord date(std::string_view id, std::int32_t nameptr, std::string_view kind, std::string_view month,
                std::string_view day, std::string_view year, std::int32_t time = 0) {
  DateRecord d;
  d.DAT_LINE1 = id;
  d.DAT_NAMEPTR = nameptr;
  d.DAT_KIND = kind;
  d.DAT_MONTH = month;
  d.DAT_DAY = day;
  d.DAT_YEAR = year;
  d.DAT_TIME = time;
  return d;
}

template <class R>
void create_and_open(IndexedFile<R>& f, const std::filesystem::path& p) {
  std::string err;
  ASSERT_TRUE(IndexedFile<R>::create(p, err)) << err;
  ASSERT_TRUE(f.open(p)) << f.error_text();
}

template <class R, class Id>
std::vector<std::string> in_order(IndexedFile<R>& f, typename IndexedFile<R>::Key k, Id id) {
  std::vector<std::string> out;
  R r;
  f.set_before_first(k);
  while (f.next(r)) out.push_back(id(r));
  EXPECT_TRUE(f.eof());
  return out;
}

std::vector<std::string> names_in(NamesFile& f, NameKey k) {
  return in_order(f, k, [](const NameRecord& r) { return r.NAM_TITLE.clipped(); });
}
std::vector<std::string> dates_in(DatesFile& f, DateKey k) {
  return in_order(f, k, [](const DateRecord& r) { return r.DAT_LINE1.clipped(); });
}

using Ids = std::vector<std::string>;

class NamesFileTest : public ::testing::Test {
 protected:
  void SetUp() override { create_and_open(f, dir / "NAMES.FIL"); }
  void add(const NameRecord& n) { ASSERT_TRUE(f.add(n)) << f.error_text(); }
  TempDir dir;
  NamesFile f;
};

TEST_F(NamesFileTest, NameOrderIsCaseBlindBlanksLowestOverTheKeyWidthsWithTiesByRecordNumber) {
  add(name("smith-jones", "Smith-Jones", "Ann"));
  add(name("smith-ann", "SMITH", "ann"));
  add(name("smith-al", "smith", "Al"));
  add(name("smith-none", "Smith", ""));
  add(name("macdonald", "MacDonald", "Ian"));
  add(name("mac-donald", "Mac Donald", "Ian"));
  add(name("long-z", "Abcdefghijklmnoz", "X"));  // same first 15 characters as the next one
  add(name("long-p", "Abcdefghijklmnop", "X"));
  add(name("chris-1", "Smith", "Christopher"));  // same first 5 characters of the first name
  add(name("chris-2", "smith", "CHRISTINE"));
  add(name("smith-ann-2", "Smith", "Ann"));             // a duplicate of smith-ann, added later
  add(name("acme", "Acme Supply", "", "Acme Supply"));  // company-only name, last name filled from it
  add(name("blank", "", "Zed"));

  EXPECT_EQ(names_in(f, NameKey::Name),
            (Ids{"blank", "long-z", "long-p", "acme", "mac-donald", "macdonald", "smith-none", "smith-al",
                 "smith-ann", "smith-ann-2", "chris-1", "chris-2", "smith-jones"}));
}

TEST_F(NamesFileTest, CompanyAndZipOrdersUseTheirOwnComponents) {
  add(name("b", "Brown", "", "Zenith Corp", "60610"));
  add(name("a", "Adams", "", "acme corp", "60610-1234"));
  add(name("c", "Clark", "", "Acme Corp", "02110"));
  add(name("d", "Davis", "", "", "60610"));  // no company: in company order under blanks

  EXPECT_EQ(names_in(f, NameKey::Comp), (Ids{"d", "a", "c", "b"}));
  EXPECT_EQ(names_in(f, NameKey::Zip), (Ids{"c", "b", "d", "a"}));
}

TEST_F(NamesFileTest, ChangedZipIsInZipOrderAtOnceAndAfterARebuild) {
  add(name("a", "Adams", "", "", "30000"));
  add(name("b", "Brown", "", "", "20000"));
  NameRecord r;
  ASSERT_TRUE(f.get(1, r));
  r.NAM_ZIP = "10000";
  ASSERT_TRUE(f.put(r)) << f.error_text();
  EXPECT_EQ(names_in(f, NameKey::Zip), (Ids{"a", "b"}));
  ASSERT_TRUE(f.build_key(NameKey::Zip)) << f.error_text();
  EXPECT_EQ(f.error_code(), 0);
  EXPECT_EQ(names_in(f, NameKey::Zip), (Ids{"a", "b"}));

  // A zip key column damaged behind the file's back is repaired by the rebuild.
  {
    sqlite3* raw = nullptr;
    ASSERT_EQ(sqlite3_open((dir / "NAMES.FIL").c_str(), &raw), SQLITE_OK);
    ASSERT_EQ(
        sqlite3_exec(raw, "UPDATE names SET NAM_ZIPKEY = x'00' WHERE rowid = 2", nullptr, nullptr, nullptr),
        SQLITE_OK);
    sqlite3_close(raw);
  }
  EXPECT_EQ(names_in(f, NameKey::Zip), (Ids{"b", "a"}));
  ASSERT_TRUE(f.build_key(NameKey::Zip));
  EXPECT_EQ(names_in(f, NameKey::Zip), (Ids{"a", "b"}));
}

TEST_F(NamesFileTest, PositioningReadsNextPreviousAndSkip) {
  for (const char* last : {"Adams", "Baker", "Clark", "Davis", "Evans"}) add(name(last, last));
  NameRecord r;

  // At the first key >= the buffer's key fields (a locator's partial text).
  NameRecord probe;
  probe.NAM_LAST = "c";
  f.set_position(NameKey::Name, probe);
  ASSERT_TRUE(f.next(r));
  EXPECT_EQ(r.NAM_TITLE, "Clark");
  EXPECT_EQ(f.record_number(), 3);
  ASSERT_TRUE(f.next(r));
  EXPECT_EQ(r.NAM_TITLE, "Davis");
  ASSERT_TRUE(f.previous(r));  // turning round reads the same record again
  EXPECT_EQ(r.NAM_TITLE, "Davis");
  ASSERT_TRUE(f.previous(r));
  EXPECT_EQ(r.NAM_TITLE, "Clark");

  probe.NAM_LAST = "c";
  f.set_position(NameKey::Name, probe);
  ASSERT_TRUE(f.previous(r));  // the record before the position
  EXPECT_EQ(r.NAM_TITLE, "Baker");

  probe.NAM_LAST = "Zz";
  f.set_position(NameKey::Name, probe);
  const NameRecord before = r;
  EXPECT_FALSE(f.next(r));
  EXPECT_TRUE(f.eof());
  EXPECT_EQ(f.error(), FileError::EndOfFile);
  EXPECT_EQ(r, before);  // the buffer is left alone at the end
  ASSERT_TRUE(f.previous(r));
  EXPECT_EQ(r.NAM_TITLE, "Evans");
  EXPECT_EQ(f.error_code(), 0);
  EXPECT_FALSE(f.eof());

  f.set_before_first(NameKey::Name);
  EXPECT_FALSE(f.previous(r));
  EXPECT_TRUE(f.bof());
  f.set_after_last(NameKey::Name);
  EXPECT_FALSE(f.next(r));
  ASSERT_TRUE(f.previous(r));
  EXPECT_EQ(r.NAM_TITLE, "Evans");

  f.set_before_first(NameKey::Name);
  EXPECT_EQ(f.skip(2), 2);
  ASSERT_TRUE(f.next(r));
  EXPECT_EQ(r.NAM_TITLE, "Clark");
  EXPECT_EQ(f.skip(-1), 1);  // back over Clark: the next read returns it again
  ASSERT_TRUE(f.next(r));
  EXPECT_EQ(r.NAM_TITLE, "Clark");
  EXPECT_EQ(f.skip(10), 2);
  EXPECT_TRUE(f.eof());
  EXPECT_EQ(f.skip(-10), 5);
  EXPECT_TRUE(f.bof());
}

TEST_F(NamesFileTest, PositionAtOneOfManyDuplicates) {
  for (int i = 0; i < 50; ++i) add(name("dup" + std::to_string(i), "Smith", "John"));
  NameRecord r = name("", "SMITH", "JOHN");
  f.set_position_at(NameKey::Name, r, 31);
  ASSERT_TRUE(f.next(r));
  EXPECT_EQ(f.record_number(), 31);
  ASSERT_TRUE(f.previous(r));
  ASSERT_TRUE(f.previous(r));
  EXPECT_EQ(f.record_number(), 30);
}

TEST_F(NamesFileTest, ALongRunOfEqualKeysIsWalkedBothWaysAcrossEndsOfTheStream) {
  for (int i = 1; i <= 60; ++i) add(name("dup" + std::to_string(i), "Smith", "John"));
  add(name("after", "Smithson"));
  NameRecord r = name("", "SMITH", "JOHN");
  std::vector<int> got;
  auto read = [&](bool forward, int n) {
    for (int i = 0; i < n; ++i) {
      ASSERT_TRUE(forward ? f.next(r) : f.previous(r)) << f.error_text();
      got.push_back(f.record_number());
    }
  };
  f.set_position_at(NameKey::Name, r, 20);
  read(true, 3);
  f.end_reads();  // as before a wait for a key
  read(true, 2);
  read(false, 3);  // turning round reads the last one again
  f.end_reads();
  read(false, 2);
  EXPECT_EQ(got, (std::vector<int>{20, 21, 22, 23, 24, 24, 23, 22, 21, 20}));

  got.clear();
  f.set_position_at(NameKey::Name, r, 59);
  read(true, 3);
  EXPECT_EQ(got, (std::vector<int>{59, 60, 61}));
  EXPECT_EQ(r.NAM_TITLE, "after");
}

TEST_F(NamesFileTest, GetByKeyAndByRecordNumber) {
  add(name("first", "Smith", "John"));
  add(name("second", "Smith", "John"));
  add(name("other", "Jones", "Mary"));
  NameRecord r = name("", "SMITH", "john", "Some Company");  // only the key fields count, without case
  ASSERT_TRUE(f.get(NameKey::Name, r)) << f.error_text();
  EXPECT_EQ(r.NAM_TITLE, "first");
  EXPECT_EQ(f.record_number(), 1);

  r = name("probe", "Smyth", "John");
  EXPECT_FALSE(f.get(NameKey::Name, r));
  EXPECT_EQ(f.error(), FileError::RecordNotFound);
  EXPECT_EQ(f.error_text(), "Record Not Found");
  EXPECT_EQ(r.NAM_TITLE, "probe");

  ASSERT_TRUE(f.get(3, r));
  EXPECT_EQ(r.NAM_TITLE, "other");
  EXPECT_FALSE(f.get(99, r));
  EXPECT_EQ(f.error(), FileError::RecordNotFound);
}

TEST_F(NamesFileTest, RecordNumbersAreStableAcrossDeletesAndNeverReused) {
  for (const char* id : {"a", "b", "c"}) add(name(id, id));
  EXPECT_EQ(f.record_number(), 3);
  NameRecord r;
  ASSERT_TRUE(f.get(2, r));
  ASSERT_TRUE(f.remove()) << f.error_text();
  EXPECT_EQ(f.record_number(), 0);
  ASSERT_TRUE(f.get(3, r));
  EXPECT_EQ(r.NAM_TITLE, "c");
  ASSERT_TRUE(f.remove());  // the highest number goes too
  EXPECT_FALSE(f.get(2, r));
  add(name("d", "d"));
  EXPECT_EQ(f.record_number(), 4);
  f.close();
  ASSERT_TRUE(f.open(dir / "NAMES.FIL"));
  add(name("e", "e"));
  EXPECT_EQ(f.record_number(), 5);
  EXPECT_EQ(f.count(), 3);
  ASSERT_TRUE(f.get(1, r));
  EXPECT_EQ(r.NAM_TITLE, "a");
}

// The record-order scan reads the named columns only, in record-number order (not key order),
// goes on after end_reads() from where it was, sees a record deleted meanwhile as gone, and
// leaves the record last read alone, so a put after it writes the record that was read.
TEST_F(NamesFileTest, RecordOrderScanReadsTheNamedColumnsOnly) {
  const char* lasts[] = {"Zed", "Abel", "Moss", "Bell"};
  for (int i = 0; i < 4; ++i) {
    NameRecord n = name(std::to_string(i + 1), lasts[i]);
    n.NAM_CATS[0] = std::string("C") + lasts[i][0];
    add(n);
  }
  NameRecord read;
  ASSERT_TRUE(f.get(2, read));
  ASSERT_TRUE(f.start_record_scan({"NAM_TITLE", "NAM_CATS1"})) << f.error_text();
  std::vector<std::string> seen;
  NameRecord buf;
  buf.NAM_LAST = "kept";
  ASSERT_TRUE(f.next_in_record_order(buf));
  seen.push_back(buf.NAM_TITLE.clipped() + buf.NAM_CATS[0].clipped() + buf.NAM_LAST.clipped());
  f.end_reads();
  NameRecord third;
  ASSERT_TRUE(f.get(3, third));
  ASSERT_TRUE(f.remove());
  while (f.next_in_record_order(buf)) seen.push_back(buf.NAM_TITLE.clipped() + buf.NAM_CATS[0].clipped());
  EXPECT_EQ(f.error(), FileError::EndOfFile);
  EXPECT_EQ(seen, (Ids{"1CZkept", "2CA", "4CB"}));
  EXPECT_EQ(f.record_number(), 0);  // the delete's, not the scan's

  ASSERT_TRUE(f.get(2, read));
  ASSERT_TRUE(f.start_record_scan({"NAM_CATS1"}));
  ASSERT_TRUE(f.next_in_record_order(buf));
  EXPECT_EQ(f.record_number(), 2);
  read.NAM_FIRST = "Ann";
  EXPECT_TRUE(f.put(read)) << f.error_text();

  EXPECT_FALSE(f.start_record_scan({"NAM_NOSUCH"}));
  EXPECT_TRUE(f.failed());
}

// A read of some fields: in key order like next(), the other fields of the buffer untouched,
// one run of reads with a whole read after it; a record read in part is no record to write.
TEST_F(NamesFileTest, AReadOfSomeFieldsTakesOnlyThoseAndIsNoRecordToWrite) {
  const char* lasts[] = {"Zed", "Abel", "Moss", "Bell"};
  for (int i = 0; i < 4; ++i) {
    NameRecord n = name(std::to_string(i + 1), lasts[i]);
    n.NAM_CITY = std::string("City") + lasts[i];
    n.NAM_CHANGED = 100 + i;
    add(n);
  }
  const FieldSet some = FieldSet::of<NameRecord>({"NAM_LAST", "NAM_CHANGED"});
  NameRecord buf;
  buf.NAM_CITY = "kept";
  std::vector<std::string> seen;
  f.set_before_first(NameKey::Name);
  ASSERT_TRUE(f.next(buf, some));
  seen.push_back(buf.NAM_LAST.clipped() + std::to_string(buf.NAM_CHANGED) + buf.NAM_CITY.clipped() +
                 buf.NAM_TITLE.clipped());
  EXPECT_EQ(f.record_number(), 2);
  EXPECT_FALSE(f.seen().whole);
  EXPECT_FALSE(f.put(buf));
  EXPECT_EQ(f.error(), FileError::NoCurrentRecord);
  EXPECT_FALSE(f.remove());
  EXPECT_EQ(f.error(), FileError::NoCurrentRecord);
  EXPECT_FALSE(f.put(buf, f.seen()));
  // After the refused writes the run goes on from where it stood, whole reads and reads in part
  // taking turns.
  ASSERT_TRUE(f.next(buf));
  seen.push_back(buf.NAM_LAST.clipped() + buf.NAM_CITY.clipped());
  while (f.next(buf, some)) seen.push_back(buf.NAM_LAST.clipped() + std::to_string(buf.NAM_CHANGED));
  EXPECT_EQ(f.error(), FileError::EndOfFile);
  EXPECT_EQ(seen, (Ids{"Abel101kept", "BellCityBell", "Moss102", "Zed100"}));
  EXPECT_EQ(f.count(), 4);  // nothing was written

  // A whole read makes it a record to write again.
  ASSERT_TRUE(f.get(2, buf));
  buf.NAM_FIRST = "Ann";
  EXPECT_TRUE(f.put(buf)) << f.error_text();
}

// A get of some fields, as a command that shows a few fields of each record it looks up: the
// others untouched, and no record to write until it is read whole.
TEST_F(NamesFileTest, AGetOfSomeFieldsTakesOnlyThoseAndIsNoRecordToWrite) {
  add(name("1", "Moss", "Ann", "Firm"));
  add(name("2", "Abel", "Bob"));
  const FieldSet some = FieldSet::of<NameRecord>({"NAM_TITLE", "NAM_FIRST"});
  NameRecord buf;
  buf.NAM_LAST = "kept";
  ASSERT_TRUE(f.get(1, buf, some)) << f.error_text();
  EXPECT_EQ(buf.NAM_TITLE.clipped() + buf.NAM_FIRST.clipped() + buf.NAM_LAST.clipped(), "1Annkept");
  ASSERT_TRUE(f.get(2, buf, FieldSet::of<NameRecord>({"NAM_LAST"})));
  EXPECT_EQ(buf.NAM_TITLE.clipped() + buf.NAM_FIRST.clipped() + buf.NAM_LAST.clipped(), "1AnnAbel");
  EXPECT_EQ(f.record_number(), 2);
  EXPECT_FALSE(f.put(buf));
  EXPECT_EQ(f.error(), FileError::NoCurrentRecord);
  EXPECT_FALSE(f.get(3, buf, some));
  EXPECT_EQ(f.error(), FileError::RecordNotFound);

  NameRecord whole;
  ASSERT_TRUE(f.get(1, whole));
  EXPECT_EQ(whole.NAM_LAST.clipped() + whole.NAM_COMPANY.clipped(), "MossFirm");
  whole.NAM_FIRST = "Anne";
  EXPECT_TRUE(f.put(whole)) << f.error_text();
}

TEST_F(NamesFileTest, PutAndDeleteNeedARecordReadAndKeepTheKeysCurrent) {
  NameRecord r = name("x", "Zeta");
  EXPECT_FALSE(f.put(r));
  EXPECT_EQ(f.error(), FileError::NoCurrentRecord);
  EXPECT_FALSE(f.remove());
  EXPECT_EQ(f.error(), FileError::NoCurrentRecord);

  add(name("a", "Adams"));
  add(name("z", "Zeta"));
  ASSERT_TRUE(f.get(2, r));
  r.NAM_LAST = "Aaron";
  ASSERT_TRUE(f.put(r));
  EXPECT_EQ(names_in(f, NameKey::Name), (Ids{"z", "a"}));

  // Deleting while positioned: the next read carries on after the deleted record.
  f.set_before_first(NameKey::Name);
  ASSERT_TRUE(f.next(r));
  ASSERT_TRUE(f.remove());
  ASSERT_TRUE(f.next(r));
  EXPECT_EQ(r.NAM_TITLE, "a");
  EXPECT_FALSE(f.next(r));
  EXPECT_EQ(f.count(), 1);

  // A get that finds nothing leaves no record read: a put after it cannot rewrite the one
  // read before.
  ASSERT_TRUE(f.get(1, r));
  EXPECT_FALSE(f.get(9999, r));
  NameRecord other = name("o", "Other");
  EXPECT_FALSE(f.put(other));
  EXPECT_EQ(f.error(), FileError::NoCurrentRecord);
  EXPECT_FALSE(f.remove());
  ASSERT_TRUE(f.get(1, r));
  EXPECT_EQ(r.NAM_LAST, "Adams");
}

// The count is kept, not counted: it must follow every way records come and go.
TEST_F(NamesFileTest, TheKeptCountFollowsAddsDeletesAndChangesMadeByHand) {
  for (const char* id : {"a", "b", "c", "d"}) add(name(id, id));
  NameRecord r;
  ASSERT_TRUE(f.get(2, r));
  ASSERT_TRUE(f.remove());
  EXPECT_EQ(f.count(), 3);

  sqlite3* raw = nullptr;
  ASSERT_EQ(sqlite3_open((dir / "NAMES.FIL").c_str(), &raw), SQLITE_OK);
  const char* by_hand =
      "INSERT INTO names (NAM_LAST, NAM_NAMEKEY, NAM_COMPKEY, NAM_ZIPKEY) VALUES ('x', x'', x'', x''), "
      "('y', x'', x'', x''); DELETE FROM names WHERE rowid IN (1, 3); DELETE FROM names WHERE rowid = 99";
  ASSERT_EQ(sqlite3_exec(raw, by_hand, nullptr, nullptr, nullptr), SQLITE_OK);
  EXPECT_EQ(f.count(), 3);
  ASSERT_EQ(sqlite3_exec(raw, "DELETE FROM names", nullptr, nullptr, nullptr), SQLITE_OK);
  EXPECT_EQ(f.count(), 0);
  sqlite3_close(raw);
}

TEST(IndexedFileOpen, AFileWithoutAKeptCountGetsOneWhenOpened) {
  TempDir dir;
  const auto p = dir / "NAMES.FIL";
  {
    NamesFile f;
    create_and_open(f, p);
    for (const char* id : {"a", "b", "c"}) ASSERT_TRUE(f.add(name(id, id)));
  }
  // The file as the first version of the program wrote it: the table and its key indexes on
  // (key, record number), no kept count.
  sqlite3* raw = nullptr;
  ASSERT_EQ(sqlite3_open(p.c_str(), &raw), SQLITE_OK);
  std::string first_version =
      "DROP TRIGGER names_counted_add; DROP TRIGGER names_counted_remove; DROP TABLE names_count; "
      "PRAGMA user_version = 1;";
  for (const char* k : {"NAM_NAMEKEY", "NAM_COMPKEY", "NAM_ZIPKEY"})
    first_version +=
        std::string("DROP INDEX names_") + k + "; CREATE INDEX names_" + k + " ON names(" + k + ", rowid);";
  ASSERT_EQ(sqlite3_exec(raw, first_version.c_str(), nullptr, nullptr, nullptr), SQLITE_OK);
  sqlite3_close(raw);

  NamesFile f;
  ASSERT_TRUE(f.open(p)) << f.error_text();
  EXPECT_EQ(f.count(), 3);
  ASSERT_TRUE(f.add(name("a2", "a")));
  EXPECT_EQ(f.count(), 4);
  EXPECT_EQ(names_in(f, NameKey::Name), (Ids{"a", "a2", "b", "c"}));
  f.close();
  ASSERT_TRUE(f.open(p)) << f.error_text();
  EXPECT_EQ(f.count(), 4);
}

TEST_F(NamesFileTest, ABatchCommitsByTimeAndBySize) {
  ASSERT_TRUE(f.begin_batch(BatchLimits{.seconds = 0.2, .bytes = std::int64_t{1} << 40}));
  add(name("a", "a"));
  add(name("b", "b"));
  EXPECT_EQ(f.committed_writes(), 0);
  std::this_thread::sleep_for(std::chrono::milliseconds(250));
  add(name("c", "c"));  // the batch's time is up: committed with this write
  EXPECT_EQ(f.committed_writes(), 3);

  ASSERT_TRUE(
      f.begin_batch(BatchLimits{.seconds = 1e9, .bytes = 2 * static_cast<std::int64_t>(sizeof(NameRecord))}));
  add(name("d", "d"));
  EXPECT_EQ(f.committed_writes(), 3);
  add(name("e", "e"));
  EXPECT_EQ(f.committed_writes(), 5);
  add(name("f", "f"));
  f.commit_batch();  // before a wait for a key: committed, the batch goes on
  EXPECT_EQ(f.committed_writes(), 6);
  EXPECT_TRUE(f.in_batch());
  add(name("g", "g"));
  EXPECT_EQ(f.committed_writes(), 6);
  ASSERT_TRUE(f.end_batch());
  EXPECT_EQ(f.committed_writes(), 7);
  EXPECT_FALSE(f.in_batch());
}

// The pages a transaction has written into the WAL end it too: a batch that no time or size
// bound would end commits once the page cache has spilled past written_bytes.
TEST_F(NamesFileTest, ABatchCommitsByThePagesItWroteIntoTheWal) {
  ASSERT_TRUE(
      f.begin_batch(BatchLimits{.seconds = 1e9, .bytes = std::int64_t{1} << 40, .written_bytes = 1 << 20}));
  int added = 0;
  while (f.committed_writes() == 0 && added < 200000) {
    add(name(std::to_string(added), "Last" + std::to_string(added * 7919 % 200000), "", "Co", "12345"));
    ++added;
  }
  EXPECT_GT(f.committed_writes(), 1000) << "the first commit came after " << added << " adds";
  EXPECT_LT(added, 200000) << "no commit before the batch's end";
  ASSERT_TRUE(f.end_batch());
  EXPECT_EQ(f.count(), added);
}

std::size_t threads_running() {
  return static_cast<std::size_t>(std::distance(std::filesystem::directory_iterator("/proc/self/task"),
                                                std::filesystem::directory_iterator{}));
}

// A batch that commits again and again rewrites the same pages into the WAL each time; its
// checkpoints, made beside it, let the WAL start over once it is past wal_bytes, so the WAL stays
// small however long the batch runs. Its thread is gone when the batch ends, and every rewrite
// is in the file.
TEST_F(NamesFileTest, ALongBatchKeepsTheWalBoundedAndLeavesNoThread) {
  constexpr int kNames = 2000, kCommits = 30, kPerCommit = 200;
  ASSERT_TRUE(f.begin_batch());
  for (int i = 0; i < kNames; ++i) add(name("0", "Last" + std::to_string(i), "", "Company", "12345"));
  ASSERT_TRUE(f.end_batch());

  const std::size_t before = threads_running();
  const std::int64_t committed_before = f.committed_writes();
  ASSERT_TRUE(f.begin_batch(BatchLimits{.wal_bytes = 256 << 10, .writes = kPerCommit}));
  EXPECT_EQ(threads_running(), before + 1);  // the checkpoints' own
  NameRecord r;
  std::vector<int> last(kNames + 1, 0);  // the commit that rewrote each record last
  for (int c = 1; c <= kCommits; ++c) {
    for (int i = 0; i < kPerCommit; ++i) {
      const auto recno = static_cast<std::int32_t>(1 + (i * 10 + c) % kNames);  // spread over the table
      ASSERT_TRUE(f.get(recno, r)) << f.error_text();
      r.NAM_TITLE = std::to_string(c);
      ASSERT_TRUE(f.put(r)) << f.error_text();
      last[static_cast<std::size_t>(recno)] = c;
    }
  }
  EXPECT_EQ(f.committed_writes() - committed_before, kCommits * kPerCommit);
  // Without starting over, the WAL would hold every commit's pages: some 30 times this.
  EXPECT_LT(std::filesystem::file_size(dir / "NAMES.FIL-wal"), std::uintmax_t{2} << 20);
  ASSERT_TRUE(f.end_batch());
  EXPECT_EQ(threads_running(), before);

  f.close();
  ASSERT_TRUE(f.open(dir / "NAMES.FIL"));
  for (std::int32_t recno = 1; recno <= kNames; ++recno) {
    ASSERT_TRUE(f.get(recno, r));
    ASSERT_EQ(r.NAM_TITLE.clipped(), std::to_string(last[static_cast<std::size_t>(recno)]))
        << "record " << recno;
  }
}

// Another program's view of the file: the records counted, and every table, index and trigger
// as SQLite keeps their text.
struct SeenByAnother {
  sqlite3* db = nullptr;
  explicit SeenByAnother(const std::filesystem::path& p) { sqlite3_open(p.c_str(), &db); }
  ~SeenByAnother() { sqlite3_close(db); }
  std::int64_t one(const char* sql) {
    sqlite3_stmt* st = nullptr;
    std::int64_t v = -1;
    if (sqlite3_prepare_v2(db, sql, -1, &st, nullptr) == SQLITE_OK && sqlite3_step(st) == SQLITE_ROW)
      v = sqlite3_column_int64(st, 0);
    sqlite3_finalize(st);
    return v;
  }
  std::int64_t counted() { return one("SELECT count(*) FROM names"); }
  // The rows of a query of one text column (by default the schema, by name).
  std::vector<std::string> schema(
      const std::string& sql = "SELECT type || ' ' || name || ': ' || sql FROM sqlite_master ORDER BY name") {
    std::vector<std::string> out;
    sqlite3_stmt* st = nullptr;
    sqlite3_prepare_v2(db, sql.c_str(), -1, &st, nullptr);
    while (sqlite3_step(st) == SQLITE_ROW)
      out.emplace_back(reinterpret_cast<const char*>(sqlite3_column_text(st, 0)));
    sqlite3_finalize(st);
    return out;
  }
};

// Adds into a nearly empty file with the keys built after the rows: the file ends as a new one
// is made, table, indexes and triggers, and every key reads in its order.
TEST_F(NamesFileTest, KeysBuiltAfterTheAddsLeaveTheFileAsANewOneIs) {
  TempDir fresh;
  std::string err;
  ASSERT_TRUE(NamesFile::create(fresh / "NAMES.FIL", err)) << err;
  const std::vector<std::string> made = SeenByAnother(fresh / "NAMES.FIL").schema();

  ASSERT_TRUE(f.begin_batch(BatchLimits{.writes = 4, .keys_after_adds = true}));
  for (const char* id : {"e", "c", "a", "d", "b", "f"})
    add(name(id, std::string("L") + id, "", std::string("C") + id));
  NameRecord r = name("", "Lc");
  ASSERT_TRUE(f.get(NameKey::Name, r));  // read while the second transaction's keys are aside
  EXPECT_EQ(r.NAM_TITLE.clipped(), "c");
  ASSERT_TRUE(f.end_batch()) << f.error_text();

  SeenByAnother other(dir / "NAMES.FIL");
  EXPECT_EQ(other.schema(), made);
  EXPECT_EQ(other.schema(std::string("PRAGMA integrity_check")), (std::vector<std::string>{"ok"}));
  EXPECT_EQ(names_in(f, NameKey::Name), (Ids{"a", "b", "c", "d", "e", "f"}));
  EXPECT_EQ(names_in(f, NameKey::Comp), (Ids{"a", "b", "c", "d", "e", "f"}));
  EXPECT_EQ(f.count(), 6);
  EXPECT_EQ(other.counted(), 6);
}

TEST_F(NamesFileTest, TextsAreStoredAsUtf8AndComeBackAsCodePage437) {
  NameRecord n = name("Herr", "M\x81ller", "J\x81rgen", "Caf\x82 \x11\xC4\xD9 \xE1");
  n.NAM_CATS[0] = "CUST";
  n.NAM_CATS[7] = "XMAS";
  n.NAM_NOLAST = 1;
  n.NAM_CHANGED = 81234;
  add(n);
  NameRecord r;
  ASSERT_TRUE(f.get(1, r));
  EXPECT_EQ(r, n);

  sqlite3* raw = nullptr;
  ASSERT_EQ(sqlite3_open_v2((dir / "NAMES.FIL").c_str(), &raw, SQLITE_OPEN_READONLY, nullptr), SQLITE_OK);
  sqlite3_stmt* s = nullptr;
  ASSERT_EQ(sqlite3_prepare_v2(raw, "SELECT NAM_LAST, NAM_COMPANY, NAM_CATS8 FROM names", -1, &s, nullptr),
            SQLITE_OK);
  ASSERT_EQ(sqlite3_step(s), SQLITE_ROW);
  EXPECT_STREQ(reinterpret_cast<const char*>(sqlite3_column_text(s, 0)), "M\u00FCller");
  EXPECT_STREQ(reinterpret_cast<const char*>(sqlite3_column_text(s, 1)),
               "Caf\u00E9 \u25C4\u2500\u2518 \u00DF");
  EXPECT_STREQ(reinterpret_cast<const char*>(sqlite3_column_text(s, 2)), "XMAS");
  sqlite3_finalize(s);
  sqlite3_close(raw);
}

TEST(CatsFile, CodeKeyIsUniqueWithoutRegardToCase) {
  TempDir dir;
  CatsFile f;
  create_and_open(f, dir / "CATS.FIL");
  CatRecord c;
  c.CAT_CODE = "CUST";
  c.CAT_DESC = "Customers";
  ASSERT_TRUE(f.add(c));
  c.CAT_CODE = "VEND";
  ASSERT_TRUE(f.add(c));
  c.CAT_CODE = "cust";
  EXPECT_FALSE(f.add(c));
  EXPECT_EQ(f.error(), FileError::DuplicateKey);
  EXPECT_EQ(f.count(), 2);

  CatRecord r;
  r.CAT_CODE = "vend";
  ASSERT_TRUE(f.get(CatKey::Code, r));
  r.CAT_CODE = "CUST";
  EXPECT_FALSE(f.put(r));  // renaming onto an existing code
  EXPECT_EQ(f.error(), FileError::DuplicateKey);
  ASSERT_TRUE(f.get(2, r));
  EXPECT_EQ(r.CAT_CODE, "VEND");
  r.CAT_DESC = "Vendors";
  EXPECT_TRUE(f.put(r)) << f.error_text();  // the file goes on working after the refusal
}

TEST(DatesFile, DateKeyOrdersKindMonthDayBlankYearFirstThenTime) {
  TempDir dir;
  DatesFile f;
  create_and_open(f, dir / "DATES.FIL");
  const DateRecord recs[] = {
      date("note-0315-late", 7, "N", "03", "15", "26", 1500000),
      date("note-0315-early", 1, "N", "03", "15", "26", 900000),
      date("0315-95", 2, "D", "03", "15", "95"),
      date("0315-yearly", 9, "D", "03", "15", "  "),
      date("0315-05", 1, "D", "03", "15", "05"),
      date("0101", 0, "D", "01", "01", "  "),
      date("1231", 3, "D", "12", "31", "99"),
  };
  for (const auto& r : recs) ASSERT_TRUE(f.add(r)) << f.error_text();

  EXPECT_EQ(dates_in(f, DateKey::Date),
            (Ids{"0101", "0315-yearly", "0315-05", "0315-95", "1231", "note-0315-early", "note-0315-late"}));
  EXPECT_EQ(dates_in(f, DateKey::Name),
            (Ids{"0101", "0315-05", "note-0315-early", "0315-95", "1231", "note-0315-late", "0315-yearly"}));

  // The scan of one name's dates: position at (name, "D", "00"), read while the name and kind hold.
  DateRecord probe = date("", 1, "D", "00", "00", "  ");
  f.set_position(DateKey::Name, probe);
  DateRecord r;
  ASSERT_TRUE(f.next(r));
  EXPECT_EQ(r.DAT_LINE1, "0315-05");
  ASSERT_TRUE(f.next(r));
  EXPECT_EQ(r.DAT_KIND, "N");  // the first record of another kind ends the scan
  // Months positioned with "13" come after every month.
  probe = date("", 0, "D", "13", "00", "  ");
  f.set_position(DateKey::Date, probe);
  ASSERT_TRUE(f.next(r));
  EXPECT_EQ(r.DAT_LINE1, "note-0315-early");
}

TEST(DatesFile, CountBetweenTwoKeysWithoutMovingThePosition) {
  TempDir dir;
  DatesFile f;
  create_and_open(f, dir / "DATES.FIL");
  for (const auto& r : {date("a", 1, "D", "03", "14", "  "), date("b", 1, "D", "03", "15", "  "),
                        date("c", 2, "D", "03", "15", "95"), date("d", 1, "D", "03", "16", "  "),
                        date("e", 1, "N", "03", "15", "26", 100)})
    ASSERT_TRUE(f.add(r)) << f.error_text();
  f.set_before_first(DateKey::Date);
  DateRecord r;
  ASSERT_TRUE(f.next(r));
  // From 03/15 (blank year, the lowest) up to 03/16: both dates of the 15th, not the note.
  EXPECT_EQ(
      f.count_between(DateKey::Date, date("", 0, "D", "03", "15", "  "), date("", 0, "D", "03", "16", "  ")),
      2);
  EXPECT_EQ(
      f.count_between(DateKey::Date, date("", 0, "D", "00", "00", "  "), date("", 0, "D", "13", "00", "  ")),
      4);
  EXPECT_EQ(
      f.count_between(DateKey::Date, date("", 0, "D", "03", "16", "  "), date("", 0, "D", "03", "15", "  ")),
      0);
  ASSERT_TRUE(f.next(r));
  EXPECT_EQ(r.DAT_LINE1, "b") << "the position is left alone";
}

TEST(DatesFile, NoteTextRoundTrips) {
  TempDir dir;
  DatesFile f;
  create_and_open(f, dir / "DATES.FIL");
  DateRecord d = date("Note", 4, "N", "02", "29", "96", 4321);
  d.DAT_NOTES[0] = "First line   ";
  d.DAT_NOTES[2] = "Third, after an empty line: \xAB\x9C 5\xF8\xBB";
  d.DAT_NOTES[7] = std::string(63, 'x');
  d.DAT_MASSDEL = "Y";
  d.DAT_CHANGED = 70000;
  ASSERT_TRUE(f.add(d));
  DateRecord r;
  ASSERT_TRUE(f.get(f.record_number(), r));
  EXPECT_EQ(r, d);
}

TEST(IndexedFileOpen, NeverCreatesAndRefusesFilesNotOursWritingNothing) {
  TempDir dir;
  NamesFile f;
  EXPECT_FALSE(f.open(dir / "NAMES.FIL"));
  EXPECT_EQ(f.error(), FileError::FileNotFound);
  EXPECT_EQ(f.error_text(), "File Not Found");
  EXPECT_FALSE(f.is_open());
  EXPECT_TRUE(std::filesystem::is_empty(dir.path()));

  // A text file, an empty file, another program's SQLite database, and our categories file.
  {
    std::ofstream(dir / "text.FIL") << "Name,Address\nSmith,1 Main St\n";
    std::ofstream(dir / "empty.FIL");
    sqlite3* raw = nullptr;
    sqlite3_open((dir / "other.FIL").c_str(), &raw);
    sqlite3_exec(raw, "CREATE TABLE names (rowid INTEGER PRIMARY KEY, NAM_LAST TEXT)", nullptr, nullptr,
                 nullptr);
    sqlite3_close(raw);
    std::string err;
    ASSERT_TRUE(CatsFile::create(dir / "CATS.FIL", err)) << err;
    // A names file of a newer program, its version still in the journal.
    ASSERT_TRUE(NamesFile::create(dir / "NEWER.FIL", err)) << err;
    sqlite3_open((dir / "NEWER.FIL").c_str(), &raw);
    sqlite3* keep = nullptr;  // a second connection holds the journal open past the first's close
    sqlite3_open((dir / "NEWER.FIL").c_str(), &keep);
    sqlite3_exec(keep, "SELECT 1 FROM names", nullptr, nullptr, nullptr);
    const std::string newer = "PRAGMA user_version = " + std::to_string(data_file_schema_version + 1);
    ASSERT_EQ(sqlite3_exec(raw, newer.c_str(), nullptr, nullptr, nullptr), SQLITE_OK);
    sqlite3_close(raw);
    EXPECT_FALSE(f.open(dir / "NEWER.FIL"));
    EXPECT_EQ(f.error(), FileError::NewerVersion);
    EXPECT_EQ(f.error_text(), "was written by a newer version of ROSTELLA");
    EXPECT_FALSE(f.is_open());
    sqlite3_close(keep);
  }
  const auto before = [&] {
    std::vector<std::pair<std::string, std::string>> files;
    for (const auto& e : std::filesystem::directory_iterator(dir.path()))
      files.emplace_back(e.path().filename().string(), file_bytes(e.path()));
    std::sort(files.begin(), files.end());
    return files;
  };
  const auto snapshot = before();
  for (const char* file : {"text.FIL", "empty.FIL", "other.FIL", "CATS.FIL"}) {
    EXPECT_FALSE(f.open(dir / file)) << file;
    EXPECT_EQ(f.error(), FileError::NotOurFile) << file;
    EXPECT_EQ(f.error_text(), "Not a ROSTELLA Data File");
    EXPECT_FALSE(f.is_open());
  }
  EXPECT_FALSE(f.open(dir.path()));  // a folder
  EXPECT_EQ(f.error(), FileError::NotOurFile);
  EXPECT_FALSE(f.open(dir / "NEWER.FIL"));  // a newer program's file, checkpointed now
  EXPECT_EQ(f.error(), FileError::NewerVersion);
  EXPECT_EQ(before(), snapshot);  // not a byte written, no journal left beside them

  NameRecord r;
  EXPECT_FALSE(f.next(r));
  EXPECT_EQ(f.error(), FileError::NotOpen);
  EXPECT_FALSE(f.add(r));
  EXPECT_EQ(f.error(), FileError::NotOpen);
}

TEST(IndexedFileOpen, CreateRefusesAnExistingPath) {
  TempDir dir;
  std::ofstream(dir / "NAMES.FIL") << "keep me";
  std::string err;
  EXPECT_FALSE(NamesFile::create(dir / "NAMES.FIL", err));
  EXPECT_NE(err.find("exists"), std::string::npos);
  EXPECT_EQ(file_bytes(dir / "NAMES.FIL"), "keep me");
  EXPECT_EQ(
      std::distance(std::filesystem::directory_iterator(dir.path()), std::filesystem::directory_iterator()),
      1);
}

// A snapshot: gets and streams see the file as at the first read, however another program
// writes meanwhile, and no write goes through while it is held.
TEST(IndexedFileSnapshot, ReadsSeeOneMomentAndWritesWait) {
  TempDir dir;
  std::string err;
  ASSERT_TRUE(NamesFile::create(dir / "NAMES.FIL", err)) << err;
  NamesFile mine, other;
  ASSERT_TRUE(mine.open(dir / "NAMES.FIL"));
  ASSERT_TRUE(other.open(dir / "NAMES.FIL"));
  ASSERT_TRUE(other.add(name("1", "Abbott")));
  ASSERT_TRUE(mine.hold_snapshot());
  NameRecord n;
  ASSERT_TRUE(mine.get(1, n));
  ASSERT_TRUE(other.add(name("2", "Baxter")));  // after the snapshot's first read
  EXPECT_FALSE(mine.get(2, n));
  mine.set_before_first(NameKey::Name);
  int seen = 0;
  while (mine.next(n)) ++seen;
  EXPECT_EQ(seen, 1);
  EXPECT_FALSE(mine.add(name("3", "Carter")));
  mine.release_snapshot();
  EXPECT_TRUE(mine.get(2, n));
  EXPECT_TRUE(mine.add(name("3", "Carter")));
}

// A command that only reads: the read-only connection sees what another one commits meanwhile
// (a reader of the same WAL), writes nothing, and refuses the files the read-write open refuses.
TEST(IndexedFileReadOnly, SeesCommitsWritesNothingAndRefusesFilesNotOurs) {
  TempDir dir;
  std::string err;
  ASSERT_TRUE(NamesFile::create(dir / "NAMES.FIL", err)) << err;
  NamesFile writer, reader;
  ASSERT_TRUE(writer.open(dir / "NAMES.FIL"));
  ASSERT_TRUE(writer.add(name("1", "Abbott")));
  ASSERT_TRUE(reader.open(dir / "NAMES.FIL", OpenMode::ReadOnly)) << reader.error_text();
  EXPECT_EQ(names_in(reader, NameKey::Name), (Ids{"1"}));
  ASSERT_TRUE(writer.add(name("2", "Baxter")));
  EXPECT_EQ(names_in(reader, NameKey::Name), (Ids{"1", "2"}));
  EXPECT_EQ(reader.count(), 2);

  NameRecord n;
  ASSERT_TRUE(reader.get(1, n));
  n.NAM_FIRST = "Ann";
  EXPECT_FALSE(reader.put(n));
  EXPECT_EQ(reader.error(), FileError::AccessDenied);
  EXPECT_FALSE(reader.add(name("3", "Carter")));
  EXPECT_EQ(reader.error(), FileError::AccessDenied);
  ASSERT_TRUE(reader.get(2, n));
  EXPECT_FALSE(reader.remove());
  EXPECT_EQ(reader.error(), FileError::AccessDenied);
  EXPECT_EQ(writer.count(), 2);
  ASSERT_TRUE(writer.get(1, n));
  EXPECT_EQ(n.NAM_FIRST.clipped(), "");

  std::ofstream(dir / "text.FIL") << "Name,Address\n";
  ASSERT_TRUE(CatsFile::create(dir / "CATS.FIL", err)) << err;
  for (const char* file : {"text.FIL", "CATS.FIL"}) {
    EXPECT_FALSE(reader.open(dir / file, OpenMode::ReadOnly)) << file;
    EXPECT_EQ(reader.error(), FileError::NotOurFile) << file;
  }
  EXPECT_FALSE(reader.open(dir / "MISSING.FIL", OpenMode::ReadOnly));
  EXPECT_EQ(reader.error(), FileError::FileNotFound);
  ASSERT_TRUE(NamesFile::create(dir / "NEWER.FIL", err)) << err;
  sqlite3* raw = nullptr;
  sqlite3_open((dir / "NEWER.FIL").c_str(), &raw);
  const std::string newer = "PRAGMA user_version = " + std::to_string(data_file_schema_version + 1);
  ASSERT_EQ(sqlite3_exec(raw, newer.c_str(), nullptr, nullptr, nullptr), SQLITE_OK);
  sqlite3_close(raw);
  EXPECT_FALSE(reader.open(dir / "NEWER.FIL", OpenMode::ReadOnly));
  EXPECT_EQ(reader.error(), FileError::NewerVersion);
}

}  // namespace
}  // namespace rostella

namespace rostella {
namespace {

// 300 dates, the first 200 of one key, each with its number as its first line; the numbers in
// date key order.
std::vector<int> walk_fixture(TempDir& dir, DatesFile& f) {
  const auto p = dir / "DATES.FIL";
  std::string err;
  EXPECT_TRUE(DatesFile::create(p, err)) << err;
  EXPECT_TRUE(f.open(p)) << f.error_text();
  for (int i = 0; i < 300; ++i) {
    DateRecord d;
    d.DAT_KIND = "D";
    d.DAT_MONTH = i < 200 ? "03" : "04";  // 200 equal keys, then 100 more
    d.DAT_DAY = i < 200 ? "15" : (i % 2 ? "01" : "02");
    d.DAT_LINE1 = std::to_string(i);
    EXPECT_TRUE(f.add(d)) << f.error_text();
  }
  std::vector<int> order;
  DateRecord d;
  f.set_before_first(DateKey::Date);
  while (f.next(d)) order.push_back(std::stoi(d.DAT_LINE1.clipped()));
  return order;
}

// A bulk delete walks the date key deleting what it reads, in a batch whose commits by size come
// every few writes (so some deletes start a transaction, others run on inside one), one delete a
// statement or gathered a few at a time, and committed now and then as before a wait for a key:
// every record is read exactly once, in key order, equal keys included, exactly the ones deleted
// are gone, and what the batch counts as made or committed is what another connection sees.
TEST(DeletingWhileReading, EveryRecordReadOnceAndTheDeletedOnesGone) {
  struct Case {
    const char* what;
    BatchLimits limits;
  };
  const Case cases[] = {
      {"one a statement, commits every 7 writes", {.writes = 7}},
      {"gathered by 4, commits every 7 writes", {.writes = 7, .removes_gathered = 4}},
      {"gathered by 16, commits only before a wait", {.removes_gathered = 16, .gather_seconds = 60}},
  };
  for (const Case& c : cases) {
    TempDir dir;
    DatesFile f, other;
    const std::vector<int> order = walk_fixture(dir, f);
    ASSERT_EQ(order.size(), 300u);
    ASSERT_TRUE(other.open(dir / "DATES.FIL"));
    DateRecord d;
    const std::int64_t before = f.committed_writes();
    ASSERT_TRUE(f.begin_batch(c.limits));
    f.begin_undo_run(7, "Walk", "2026-12-25 10:00");
    std::vector<int> seen;
    std::vector<int> kept;
    std::int64_t deleted = 0;
    f.set_before_first(DateKey::Date);
    while (f.next(d)) {
      const int i = std::stoi(d.DAT_LINE1.clipped());
      seen.push_back(i);
      if (i % 3 == 0) {
        kept.push_back(i);
        continue;
      }
      ASSERT_TRUE(f.remove()) << f.error_text();
      ++deleted;
      EXPECT_LE(f.gathered_removes(), std::max(c.limits.removes_gathered - 1, 0)) << c.what;
      if (seen.size() % 50 == 0) {  // as before a wait for a key
        f.end_reads();
        f.commit_batch();
        EXPECT_EQ(f.gathered_removes(), 0) << c.what;
        EXPECT_EQ(f.committed_writes() - before, deleted) << c.what;
        EXPECT_EQ(other.count(), 300 - deleted) << c.what;
      }
    }
    ASSERT_FALSE(f.failed()) << f.error_text();
    ASSERT_TRUE(f.end_undo_run(true)) << f.error_text();
    ASSERT_TRUE(f.end_batch()) << f.error_text();
    EXPECT_EQ(f.committed_writes() - before, deleted) << c.what;
    EXPECT_EQ(seen, order) << c.what;
    std::vector<int> left;
    f.set_before_first(DateKey::Date);
    while (f.next(d)) left.push_back(std::stoi(d.DAT_LINE1.clipped()));
    EXPECT_EQ(left, kept) << c.what;
    EXPECT_EQ(f.count(), static_cast<std::int64_t>(kept.size())) << c.what;
    EXPECT_EQ(other.count(), static_cast<std::int64_t>(kept.size())) << c.what;
    // Every delete was logged: the run taken back brings each record back under its number.
    DatesFile::UndoResult undone;
    ASSERT_TRUE(f.restore_run(7, undone)) << f.error_text();
    EXPECT_EQ(undone.restored, deleted) << c.what;
    for (int i = 0; i < 300; ++i) {
      ASSERT_TRUE(f.get(static_cast<std::int32_t>(i + 1), d)) << c.what << " " << i;
      EXPECT_EQ(d.DAT_LINE1.clipped(), std::to_string(i)) << c.what;
    }
  }
}

// Another program's trigger on the walk's file refuses the delete of the record `line`; f is
// opened again after it.
void refuse_deletes_of(TempDir& dir, DatesFile& f, int line) {
  f.close();
  sqlite3* db = nullptr;
  ASSERT_EQ(sqlite3_open((dir / "DATES.FIL").c_str(), &db), SQLITE_OK);
  const std::string refuse = "CREATE TRIGGER refuse BEFORE DELETE ON dates WHEN old.DAT_LINE1 = '" +
                             std::to_string(line) + "' BEGIN SELECT RAISE(ABORT, 'locked by test'); END";
  ASSERT_EQ(sqlite3_exec(db, refuse.c_str(), nullptr, nullptr, nullptr), SQLITE_OK);
  sqlite3_close(db);
  ASSERT_TRUE(f.open(dir / "DATES.FIL"));
}

// A delete that fails inside a group of gathered deletes: the records before it are deleted as
// they would have been one at a time, the failure is that record's own, and what the batch did
// is committed at its end.
TEST(DeletingWhileReading, AFailedDeleteInAGroupKeepsTheDeletesBeforeIt) {
  TempDir dir;
  DatesFile f;
  const std::vector<int> order = walk_fixture(dir, f);
  refuse_deletes_of(dir, f, 150);
  const std::int64_t before = f.committed_writes();
  ASSERT_TRUE(f.begin_batch({.removes_gathered = 16, .gather_seconds = 60}));
  DateRecord d;
  f.set_before_first(DateKey::Date);
  std::size_t read = 0;
  while (f.next(d)) {
    ++read;
    if (!f.remove()) break;
  }
  EXPECT_EQ(f.error_text(), "File System Error (locked by test)");
  const auto at = static_cast<std::size_t>(std::find(order.begin(), order.end(), 150) - order.begin());
  EXPECT_GT(read, at);       // the failure came with a later record's delete
  EXPECT_LE(read, at + 16);  // within the group
  ASSERT_TRUE(f.end_batch()) << f.error_text();
  EXPECT_EQ(f.committed_writes() - before, static_cast<std::int64_t>(at));
  std::vector<int> left;
  f.set_before_first(DateKey::Date);
  while (f.next(d)) left.push_back(std::stoi(d.DAT_LINE1.clipped()));
  EXPECT_EQ(left, std::vector<int>(order.begin() + static_cast<std::ptrdiff_t>(at), order.end()));
  EXPECT_EQ(f.count(), static_cast<std::int64_t>(left.size()));
}

// A group whose delete fails when the reads come to their end was reported by no write: the run
// the deletes were part of is not marked whole, and the batch's end says what failed.
TEST(DeletingWhileReading, AGroupThatFailsAtTheEndOfTheReadsLeavesItsRunNotWhole) {
  TempDir dir;
  DatesFile f;
  const std::vector<int> order = walk_fixture(dir, f);
  refuse_deletes_of(dir, f, order.back());
  ASSERT_TRUE(f.begin_batch({.removes_gathered = 16, .gather_seconds = 60}));
  f.begin_undo_run(7, "Walk", "2026-12-25 10:00");
  DateRecord d;
  f.set_before_first(DateKey::Date);
  std::size_t removed = 0;
  while (f.next(d)) {
    ASSERT_TRUE(f.remove()) << f.error_text();  // the last ones only gathered
    ++removed;
  }
  ASSERT_EQ(removed, order.size());
  static_cast<void>(f.end_undo_run(true));
  EXPECT_FALSE(f.end_batch());
  EXPECT_EQ(f.error_text(), "File System Error (locked by test)");
  const auto runs = f.undo_runs();
  ASSERT_EQ(runs.size(), 1U);
  EXPECT_FALSE(runs[0].whole);
}

// A file made with the kept count's older delete trigger (ABORT) gets the current one (ROLLBACK)
// when opened for writing, and counts as before.
TEST(KeptCount, AnOlderDeleteTriggerIsMadeCurrentAtOpen) {
  TempDir dir;
  DatesFile f;
  walk_fixture(dir, f);
  f.close();
  auto trigger = [&] {
    sqlite3* db = nullptr;
    EXPECT_EQ(sqlite3_open((dir / "DATES.FIL").c_str(), &db), SQLITE_OK);
    sqlite3_stmt* q = nullptr;
    sqlite3_prepare_v2(db, "SELECT sql FROM sqlite_master WHERE name = 'dates_counted_remove'", -1, &q,
                       nullptr);
    std::string sql =
        sqlite3_step(q) == SQLITE_ROW ? reinterpret_cast<const char*>(sqlite3_column_text(q, 0)) : "";
    sqlite3_finalize(q);
    sqlite3_close(db);
    return sql;
  };
  EXPECT_NE(trigger().find("UPDATE OR ROLLBACK dates_count"), std::string::npos) << trigger();
  sqlite3* db = nullptr;
  ASSERT_EQ(sqlite3_open((dir / "DATES.FIL").c_str(), &db), SQLITE_OK);
  ASSERT_EQ(
      sqlite3_exec(db,
                   "DROP TRIGGER dates_counted_remove; CREATE TRIGGER dates_counted_remove AFTER DELETE "
                   "ON dates BEGIN UPDATE dates_count SET n = n - 1; END",
                   nullptr, nullptr, nullptr),
      SQLITE_OK);
  sqlite3_close(db);
  DatesFile reader;
  ASSERT_TRUE(reader.open(dir / "DATES.FIL", OpenMode::ReadOnly));
  EXPECT_EQ(trigger().find("OR ROLLBACK"), std::string::npos);  // a reader writes nothing
  ASSERT_TRUE(f.open(dir / "DATES.FIL")) << f.error_text();
  EXPECT_NE(trigger().find("UPDATE OR ROLLBACK dates_count"), std::string::npos) << trigger();
  DateRecord d;
  ASSERT_TRUE(f.get(1, d));
  ASSERT_TRUE(f.remove()) << f.error_text();
  EXPECT_EQ(f.count(), 299);
  EXPECT_EQ(reader.count(), 299);
}

// The same walk rewriting what it reads: a rewrite that moves no key lets the run of reads go on
// without a new seek, one that moves a key ends it, and the next read seeks from the position.
// Over a run of equal keys, with commits every few writes, every record is read once in key
// order, a record moved to an earlier key is not met again, one moved to a later key is met
// again there (as its new key says), and each holds what its rewrite wrote.
TEST(RewritingWhileReading, EveryRecordReadOnceAndEachRewriteKept) {
  TempDir dir;
  DatesFile f;
  const std::vector<int> order = walk_fixture(dir, f);
  ASSERT_EQ(order.size(), 300u);
  DateRecord d;
  ASSERT_TRUE(f.begin_batch(7));
  std::vector<int> seen;
  f.set_before_first(DateKey::Date);
  auto moved = [](int i) { return i % 3 == 0 ? "" : i % 5 == 0 ? "01" : i % 7 == 0 ? "05" : ""; };
  while (f.next(d)) {
    const int i = std::stoi(d.DAT_LINE1.clipped());
    seen.push_back(i);
    if (i % 3 == 0) continue;  // left as it is
    d.DAT_LINE2 = "rewritten";
    if (*moved(i)) d.DAT_MONTH = moved(i);  // "01" before the walk, "05" after every other key
    ASSERT_TRUE(f.put(d)) << f.error_text();
  }
  ASSERT_FALSE(f.failed()) << f.error_text();
  ASSERT_TRUE(f.end_batch()) << f.error_text();
  // The records moved to "05" come again after all the others, in their new key's order: the
  // day, then the record number.
  std::vector<int> expected = order;
  std::vector<int> later;
  for (int i = 0; i < 300; ++i)
    if (std::string_view(moved(i)) == "05") later.push_back(i);
  auto day = [](int i) { return i < 200 ? 15 : (i % 2 ? 1 : 2); };
  std::sort(later.begin(), later.end(),
            [&](int a, int b) { return std::pair(day(a), a) < std::pair(day(b), b); });
  expected.insert(expected.end(), later.begin(), later.end());
  EXPECT_EQ(seen, expected);
  for (int i = 0; i < 300; ++i) {
    ASSERT_TRUE(f.get(static_cast<std::int32_t>(i + 1), d));
    EXPECT_EQ(d.DAT_LINE2.clipped(), i % 3 == 0 ? "" : "rewritten") << i;
    EXPECT_EQ(d.DAT_MONTH.view(), *moved(i) ? moved(i) : (i < 200 ? "03" : "04")) << i;
  }
}

}  // namespace
}  // namespace rostella
