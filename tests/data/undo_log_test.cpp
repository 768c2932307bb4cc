// The undo log of bulk runs: what each logged write changed, kept in its transaction, and the
// run taken back record by record, numbers and fields as they were.
#include "data/undo_log.hpp"

#include <gtest/gtest.h>
#include <sqlite3.h>

#include <filesystem>
#include <map>
#include <memory>
#include <string>

#include "data/indexed_file.hpp"
#include "support/temp_dir.hpp"

namespace rostella {
namespace {

using testing::TempDir;

NameRecord name(std::string_view last, std::string_view first, std::string_view cat = "") {
  NameRecord n;
  n.NAM_LAST = last;
  n.NAM_FIRST = first;
  n.NAM_CATS[0] = cat;
  return n;
}

struct Names {
  TempDir dir;
  NamesFile file;
  Names() {
    std::string err;
    EXPECT_TRUE(NamesFile::create(dir / "NAMES.FIL", err)) << err;
    EXPECT_TRUE(file.open(dir / "NAMES.FIL"));
  }
  // Every record as stored, by record number.
  std::map<std::int32_t, NameRecord> all() {
    std::map<std::int32_t, NameRecord> out;
    NameRecord n;
    file.set_before_first(NameKey::Name);
    while (file.next(n)) out[file.record_number()] = n;
    return out;
  }
  bool read(std::int32_t recno) {
    NameRecord n;
    return file.get(recno, n);
  }
};

// Every row of a table of the file, every column (keys too), as text, by rowid.
std::string dump(const std::filesystem::path& file, const std::string& sql) {
  sqlite3* db = nullptr;
  EXPECT_EQ(sqlite3_open(file.c_str(), &db), SQLITE_OK);
  std::string out;
  sqlite3_stmt* s = nullptr;
  EXPECT_EQ(sqlite3_prepare_v2(db, sql.c_str(), -1, &s, nullptr), SQLITE_OK)
      << sql << ": " << sqlite3_errmsg(db);
  while (sqlite3_step(s) == SQLITE_ROW) {
    for (int c = 0; c < sqlite3_column_count(s); ++c) {
      const auto* v = static_cast<const char*>(sqlite3_column_blob(s, c));
      out += sqlite3_column_type(s, c) == SQLITE_NULL
                 ? "NULL"
                 : "'" + std::string(v ? v : "", sqlite3_column_bytes(s, c)) + "'";
      out += c + 1 < sqlite3_column_count(s) ? "|" : "\n";
    }
  }
  sqlite3_finalize(s);
  sqlite3_close(db);
  return out;
}

TEST(UndoLog, ARunOfAddsRewritesAndDeletesIsTakenBackWholeWithItsRecordNumbers) {
  Names t;
  for (const char* last : {"Abbott", "Baxter", "Carter", "Dubois"}) ASSERT_TRUE(t.file.add(name(last, "A")));
  const auto before = t.all();

  t.file.begin_undo_run(7, "Change categories", "2026-12-25 07:30");
  ASSERT_TRUE(t.file.begin_batch());
  ASSERT_TRUE(t.read(2));
  ASSERT_TRUE(t.file.put(name("Baxter", "A", "FAM")));
  ASSERT_TRUE(t.read(3));
  ASSERT_TRUE(t.file.remove());
  ASSERT_TRUE(t.file.add(name("Evans", "E")));
  ASSERT_TRUE(t.read(4));
  ASSERT_TRUE(t.file.put(name("Zeller", "A")));  // a rewrite that moves the record in the key
  ASSERT_TRUE(t.file.end_undo_run(true));
  ASSERT_TRUE(t.file.end_batch());
  t.file.begin_undo_run(8, "Import", "2026-12-25 07:40");  // begun, never written: not kept
  ASSERT_TRUE(t.file.end_undo_run(true));

  const auto runs = t.file.undo_runs();
  ASSERT_EQ(runs.size(), 1u);
  EXPECT_EQ(runs[0].run, 7);
  EXPECT_EQ(runs[0].what, "Change categories");
  EXPECT_EQ(runs[0].began, "2026-12-25 07:30");
  EXPECT_EQ(runs[0].records, 4);
  EXPECT_TRUE(runs[0].whole);
  EXPECT_FALSE(runs[0].restored);
  EXPECT_EQ(t.file.last_undo_run(), 7);

  NamesFile::UndoResult r;
  ASSERT_TRUE(t.file.restore_run(7, r)) << t.file.error_text();
  EXPECT_EQ(r.restored, 4);
  EXPECT_EQ(r.changed_since, 0);
  EXPECT_EQ(t.all(), before);  // every field and record number, the keys with them
  EXPECT_EQ(t.file.count(), 4);
  EXPECT_TRUE(t.file.undo_runs()[0].restored);
  // The key of the record that moved is as it was: Zeller is found under Dubois again.
  NameRecord k = name("Dubois", "");
  t.file.set_position(NameKey::Name, k);
  ASSERT_TRUE(t.file.next(k));
  EXPECT_EQ(t.file.record_number(), 4);
}

// A batch's adds are logged together, yet before any later write of the batch: a record added
// and then rewritten or deleted in the same batch goes back to not being there at all.
TEST(UndoLog, RecordsAddedThenRewrittenOrDeletedInOneBatchAreTakenBackToNothing) {
  Names t;
  for (const char* last : {"Abbott", "Baxter"}) ASSERT_TRUE(t.file.add(name(last, "A")));
  const auto before = t.all();
  t.file.begin_undo_run(3, "Import", "when");
  ASSERT_TRUE(t.file.begin_batch());
  for (const char* last : {"Carter", "Dubois", "Evans"}) ASSERT_TRUE(t.file.add(name(last, "B")));
  ASSERT_TRUE(t.read(3));
  ASSERT_TRUE(t.file.put(name("Carter", "Changed")));
  ASSERT_TRUE(t.read(4));
  ASSERT_TRUE(t.file.remove());
  ASSERT_TRUE(t.file.add(name("Fisher", "B")));  // record 6, logged at the commit
  ASSERT_TRUE(t.file.end_undo_run(true));
  ASSERT_TRUE(t.file.end_batch());
  EXPECT_EQ(t.file.count(), 5);
  EXPECT_EQ(t.file.undo_runs()[0].records, 6);  // four adds, a rewrite, a delete

  NamesFile::UndoResult r;
  ASSERT_TRUE(t.file.restore_run(3, r)) << t.file.error_text();
  EXPECT_EQ(r.restored, 6);
  EXPECT_EQ(r.changed_since, 0);
  EXPECT_EQ(t.all(), before);
  EXPECT_EQ(t.file.count(), 2);
}

TEST(UndoLog, RecordsChangedSinceTheRunAreLeftAsTheyAreAndCounted) {
  Names t;
  for (const char* last : {"Abbott", "Baxter", "Carter"}) ASSERT_TRUE(t.file.add(name(last, "A")));
  t.file.begin_undo_run(1, "Change categories", "when");
  for (std::int32_t recno : {1, 2}) {
    ASSERT_TRUE(t.read(recno));
    ASSERT_TRUE(t.file.put(name(recno == 1 ? "Abbott" : "Baxter", "A", "NEW")));
  }
  ASSERT_TRUE(t.file.add(name("Added", "A")));   // record 4
  ASSERT_TRUE(t.file.add(name("Edited", "A")));  // record 5
  ASSERT_TRUE(t.file.end_undo_run(false));       // stopped part way
  EXPECT_FALSE(t.file.undo_runs()[0].whole);

  // Since: record 1 changed again by hand, record 4 deleted, record 5 changed.
  ASSERT_TRUE(t.read(1));
  ASSERT_TRUE(t.file.put(name("Abbott", "Changed", "NEW")));
  ASSERT_TRUE(t.read(4));
  ASSERT_TRUE(t.file.remove());
  ASSERT_TRUE(t.read(5));
  ASSERT_TRUE(t.file.put(name("Edited", "Since")));

  NamesFile::UndoResult r;
  ASSERT_TRUE(t.file.restore_run(1, r));
  EXPECT_EQ(r.restored, 1);
  EXPECT_EQ(r.changed_since, 3);
  NameRecord n;
  ASSERT_TRUE(t.file.get(5, n));
  EXPECT_EQ(n.NAM_FIRST.clipped(), "Since");
  ASSERT_TRUE(t.file.get(1, n));
  EXPECT_EQ(n.NAM_FIRST.clipped(), "Changed");  // left as it is
  ASSERT_TRUE(t.file.get(2, n));
  EXPECT_TRUE(n.NAM_CATS[0].blank());  // taken back
}

TEST(UndoLog, OnlyTheLastTenRunsAreKeptAndARefusedWriteLeavesNoRun) {
  Names t;
  ASSERT_TRUE(t.file.add(name("Abbott", "A")));
  for (std::int64_t run = 1; run <= 12; ++run) {
    t.file.begin_undo_run(run, "Add", "when");
    ASSERT_TRUE(t.file.add(name("Run", std::to_string(run))));
    ASSERT_TRUE(t.file.end_undo_run(true));
  }
  const auto runs = t.file.undo_runs();
  ASSERT_EQ(runs.size(), 10u);
  EXPECT_EQ(runs.front().run, 12);
  EXPECT_EQ(runs.back().run, 3);

  // A write refused as changed elsewhere leaves no run behind.
  t.file.begin_undo_run(13, "Change", "when");
  NameRecord n;
  ASSERT_TRUE(t.file.get(1, n));
  NamesFile other;
  ASSERT_TRUE(other.open(t.dir / "NAMES.FIL"));
  ASSERT_TRUE(other.get(1, n));
  ASSERT_TRUE(other.put(name("Abbott", "Other")));
  EXPECT_FALSE(t.file.put(name("Abbott", "Mine")));
  ASSERT_TRUE(t.file.end_undo_run(true));
  EXPECT_EQ(t.file.undo_runs().front().run, 12);
}

TEST(UndoLog, AWriteThatFailsLeavesNoLogRowAndTheBatchGoesOn) {
  Names t;
  for (const char* last : {"Abbott", "Baxter", "Carter"}) ASSERT_TRUE(t.file.add(name(last, "A")));
  {
    sqlite3* db = nullptr;
    ASSERT_EQ(sqlite3_open((t.dir / "NAMES.FIL").c_str(), &db), SQLITE_OK);
    ASSERT_EQ(sqlite3_exec(db,
                           "CREATE TRIGGER refuse BEFORE DELETE ON names WHEN old.NAM_LAST = 'Baxter' "
                           "BEGIN SELECT RAISE(ABORT, 'kept'); END",
                           nullptr, nullptr, nullptr),
              SQLITE_OK);
    sqlite3_close(db);
  }
  const auto before = t.all();
  t.file.begin_undo_run(1, "Name deletes", "when");
  ASSERT_TRUE(t.file.begin_batch());
  for (std::int32_t recno : {1, 2, 3}) {
    ASSERT_TRUE(t.read(recno));
    EXPECT_EQ(t.file.remove(), recno != 2) << recno;
  }
  ASSERT_TRUE(t.file.end_undo_run(true));
  ASSERT_TRUE(t.file.end_batch());
  EXPECT_EQ(t.file.count(), 1);
  EXPECT_EQ(t.file.undo_runs()[0].records, 2);  // the refused delete is not in the log
  NamesFile::UndoResult r;
  ASSERT_TRUE(t.file.restore_run(1, r));
  EXPECT_EQ(r.restored, 2);
  EXPECT_EQ(r.changed_since, 0);
  EXPECT_EQ(t.all(), before);
}

// A delete or rewrite whose log row cannot be written is not kept, nor the rest of its batch's
// transaction: no write stays in the file without its row, and what is lost is never counted.
TEST(UndoLog, AWriteWhoseLogRowFailsIsTakenBackWithItsBatch) {
  for (const bool rewrite : {false, true}) {
    SCOPED_TRACE(rewrite ? "rewrite" : "delete");
    Names t;
    for (const char* last : {"Abbott", "Baxter", "Carter"}) ASSERT_TRUE(t.file.add(name(last, "A")));
    t.file.begin_undo_run(1, "Name deletes", "when");
    ASSERT_TRUE(t.file.begin_batch());
    ASSERT_TRUE(t.read(1));
    ASSERT_TRUE(rewrite ? t.file.put(name("Abbott", "A", "FAM")) : t.file.remove());
    {
      sqlite3* db = nullptr;
      ASSERT_EQ(sqlite3_open((t.dir / "NAMES.FIL").c_str(), &db), SQLITE_OK);
      sqlite3_busy_timeout(db, 5000);
      // Refuses the log row of record 3; the file's connection sees it at its next statement.
      t.file.commit_batch();
      ASSERT_EQ(sqlite3_exec(db,
                             "CREATE TRIGGER refuse BEFORE INSERT ON undo_names WHEN new.recno = 3 "
                             "BEGIN SELECT RAISE(ABORT, 'no room'); END",
                             nullptr, nullptr, nullptr),
                SQLITE_OK)
          << sqlite3_errmsg(db);
      sqlite3_close(db);
    }
    const auto before = t.all();
    const std::int64_t committed = t.file.committed_writes();
    ASSERT_TRUE(t.read(2));
    ASSERT_TRUE(rewrite ? t.file.put(name("Baxter", "A", "FAM")) : t.file.remove());
    ASSERT_TRUE(t.read(3));
    EXPECT_FALSE(rewrite ? t.file.put(name("Carter", "A", "FAM")) : t.file.remove());
    EXPECT_NE(t.file.error_text().find("no room"), std::string::npos) << t.file.error_text();
    ASSERT_TRUE(t.file.end_undo_run(false));
    ASSERT_TRUE(t.file.end_batch());
    EXPECT_EQ(t.file.committed_writes(), committed);  // record 2's write went with 3's
    EXPECT_EQ(t.all(), before);
    EXPECT_EQ(t.file.undo_runs()[0].records, 1);
  }
}

// The log's tables as an earlier program made them, written by hand on the file: the runs'
// list without first_seq, the log with or without after_sum.
struct EarlierLog {
  sqlite3* db = nullptr;
  const std::string cols = undo_columns<NameRecord>();
  EarlierLog(const std::filesystem::path& file, bool after_sum) {
    EXPECT_EQ(sqlite3_open(file.c_str(), &db), SQLITE_OK);
    sql("CREATE TABLE undo_runs (run INTEGER PRIMARY KEY, began TEXT NOT NULL, what TEXT NOT NULL, "
        "whole INTEGER NOT NULL DEFAULT 0, restored INTEGER NOT NULL DEFAULT 0)");
    sql("CREATE TABLE undo_names (seq INTEGER PRIMARY KEY, run INTEGER NOT NULL, image TEXT NOT NULL, "
        "recno INTEGER NOT NULL, " +
        std::string(after_sum ? "after_sum INTEGER, " : "") + cols + ")");
  }
  ~EarlierLog() { sqlite3_close(db); }
  void sql(const std::string& text) {
    EXPECT_EQ(sqlite3_exec(db, text.c_str(), nullptr, nullptr, nullptr), SQLITE_OK)
        << text << ": " << sqlite3_errmsg(db);
  }
  // Record recno of the file into the log, as image of run.
  void log(int run, int recno, const char* image) {
    sql("INSERT INTO undo_names (run, image, recno, " + cols + ") SELECT " + std::to_string(run) + ", '" +
        image + "', rowid, " + cols + " FROM names WHERE rowid = " + std::to_string(recno));
  }
};

// A log written before rewrites kept the sum of what they left: a rewrite is two rows, "before"
// and "after", and the table has no after_sum. Such a run is still taken back, a record changed
// since it left as it is, and a new run on the same file is logged and taken back too.
TEST(UndoLog, ALogOfTwoImagesARewriteIsTakenBackAndLoggedOn) {
  Names t;
  for (const char* last : {"Abbott", "Baxter", "Carter"}) ASSERT_TRUE(t.file.add(name(last, "A")));
  const auto before = t.all();
  auto earlier = std::make_unique<EarlierLog>(t.dir / "NAMES.FIL", false);
  earlier->sql("INSERT INTO undo_runs (run, began, what, whole) VALUES (5, 'when', 'Change categorys', 1)");
  auto log = [&](int recno, const char* image) { earlier->log(5, recno, image); };
  for (std::int32_t recno : {2, 3}) {
    log(recno, "before");
    ASSERT_TRUE(t.read(recno));
    ASSERT_TRUE(t.file.put(name(recno == 2 ? "Baxter" : "Carter", "A", "FAM")));
    log(recno, "after");
  }
  earlier.reset();
  ASSERT_TRUE(t.read(3));
  ASSERT_TRUE(t.file.put(name("Carter", "Since", "FAM")));  // changed since the run

  NamesFile::UndoResult r;
  ASSERT_TRUE(t.file.restore_run(5, r)) << t.file.error_text();
  EXPECT_EQ(r.restored, 1);
  EXPECT_EQ(r.changed_since, 1);
  auto now = t.all();
  EXPECT_EQ(now[2], before.at(2));
  EXPECT_EQ(now[3].NAM_FIRST.clipped(), "Since");

  const auto before_new_run = t.all();
  t.file.begin_undo_run(6, "Change categorys", "later");
  ASSERT_TRUE(t.read(1));
  ASSERT_TRUE(t.file.put(name("Abbott", "A", "NEW")));
  ASSERT_TRUE(t.file.end_undo_run(true)) << t.file.error_text();
  EXPECT_EQ(t.file.undo_runs().front().records, 1);
  ASSERT_TRUE(t.file.restore_run(6, r)) << t.file.error_text();
  EXPECT_EQ(r.restored, 1);
  EXPECT_EQ(t.all(), before_new_run);
}

// A log as the program wrote it before first_seq: the runs' list without it, an index on (run,
// seq), a delete's row with the record's key columns. Its runs are listed and taken back, every
// column of the records (keys too) as before; the index goes, and a new run's delete, logged
// without its keys, comes back with the same keys.
TEST(UndoLog, ALogWithKeysAndTheRunIndexIsTakenBackAndLoggedOn) {
  Names t;
  for (const char* last : {"Abbott", "Baxter", "Carter", "Dubois"}) ASSERT_TRUE(t.file.add(name(last, "A")));
  const std::filesystem::path path = t.dir / "NAMES.FIL";
  const std::string rows = "SELECT rowid, * FROM names ORDER BY rowid";
  const std::string before = dump(path, rows);
  {
    EarlierLog earlier(path, true);
    earlier.sql("CREATE INDEX undo_names_run ON undo_names (run, seq)");
    earlier.sql(
        "INSERT INTO undo_runs (run, began, what, whole) VALUES (4, 'when', 'Name deletes', 1), "
        "(5, 'later', 'Name deletes', 1)");
    for (auto [run, recno] : {std::pair{4, 2}, {5, 4}, {4, 3}}) {  // the runs' rows interleaved
      earlier.log(run, recno, "deleted");
      earlier.sql("DELETE FROM names WHERE rowid = " + std::to_string(recno));
    }
  }
  const auto runs = t.file.undo_runs();
  ASSERT_EQ(runs.size(), 2u);
  EXPECT_EQ(runs[0].records, 1);
  EXPECT_EQ(runs[1].records, 2);
  EXPECT_EQ(dump(path, "SELECT name FROM sqlite_master WHERE name = 'undo_names_run'"), "");

  NamesFile::UndoResult r;
  ASSERT_TRUE(t.file.restore_run(4, r)) << t.file.error_text();
  EXPECT_EQ(r.restored, 2);
  ASSERT_TRUE(t.file.restore_run(5, r)) << t.file.error_text();
  EXPECT_EQ(r.restored, 1);
  EXPECT_EQ(dump(path, rows), before);

  t.file.begin_undo_run(6, "Name deletes", "later still");
  ASSERT_TRUE(t.file.begin_batch());
  for (std::int32_t recno : {1, 3}) {
    ASSERT_TRUE(t.read(recno));
    ASSERT_TRUE(t.file.remove());
  }
  ASSERT_TRUE(t.file.end_undo_run(true));
  ASSERT_TRUE(t.file.end_batch());
  EXPECT_EQ(dump(path,
                 "SELECT count(*) FROM undo_names WHERE run = 6 AND NAM_LAST <> '' AND "
                 "coalesce(NAM_NAMEKEY, NAM_COMPKEY, NAM_ZIPKEY) IS NULL"),
            "'2'\n");
  EXPECT_EQ(t.file.undo_runs().front().records, 2);
  ASSERT_TRUE(t.file.restore_run(6, r)) << t.file.error_text();
  EXPECT_EQ(r.restored, 2);
  EXPECT_EQ(dump(path, rows), before);
}

}  // namespace
}  // namespace rostella
