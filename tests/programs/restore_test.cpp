// `rostella restore`: the bulk runs the files keep, and a run taken back to the files as they
// were before it, record numbers and all; a run killed half-way is restorable too.
#include <gtest/gtest.h>
#include <signal.h>
#include <sqlite3.h>
#include <sys/wait.h>
#include <unistd.h>

#include <map>
#include <sstream>

#include "programs/command_line.hpp"
#include "support/test_app.hpp"
#include "system/bulk_run.hpp"

namespace rostella {
namespace {

using testing::TestApp;
using Command = CommandLine::Command;

struct Result {
  int code;
  std::string out, err;
};

Result restore(const std::filesystem::path& dir, int run = 0) {
  CommandLine cl;
  cl.command = Command::Restore;
  cl.dir = dir;
  cl.run = run;
  std::ostringstream out, err;
  FixedClock clock(testing::test_now());
  const int code = run_command(cl, out, err, clock);
  return {code, out.str(), err.str()};
}

// Every record of both files as stored, by record number.
struct Snapshot {
  std::map<std::int32_t, NameRecord> names;
  std::map<std::int32_t, DateRecord> dates;
  bool operator==(const Snapshot&) const = default;
};
Snapshot snapshot(const std::filesystem::path& dir) {
  DataFiles f;
  EXPECT_TRUE(open_data_files(f, dir).ok);
  Snapshot s;
  NameRecord n;
  f.names_file.set_before_first(NameKey::Name);
  while (f.names_file.next(n)) s.names[f.names_file.record_number()] = n;
  DateRecord d;
  f.dates_file.set_before_first(DateKey::Date);
  while (f.dates_file.next(d)) s.dates[f.dates_file.record_number()] = d;
  return s;
}

TEST(Restore, NothingKeptThenARunOverBothFilesTakenBackOnceAndRefusedTheSecondTime) {
  TestApp t(TestApp::Data::Sample);
  Result r = restore(t.dir.path());
  EXPECT_EQ(r.code, kExitDone);
  EXPECT_EQ(r.out, "No bulk runs are kept.\n");
  const Snapshot before = snapshot(t.dir.path());

  {
    // Deletes the first three names, rewrites the fourth and adds a date: one run, two files.
    BulkRun run(t.app, "Name deletes");
    NameRecord n;
    t.app.names_file.set_before_first(NameKey::Name);
    for (int i = 0; i < 3; ++i) {
      ASSERT_TRUE(t.app.names_file.next(n));
      ASSERT_TRUE(run.remove_name());
    }
    ASSERT_TRUE(t.app.names_file.next(n));
    n.NAM_CATS[7] = "ZZZ";
    ASSERT_TRUE(run.put(n));
    DateRecord d;
    d.DAT_KIND = "D";
    d.DAT_MONTH = "05";
    d.DAT_DAY = "01";
    d.DAT_LINE1 = "May Day";
    ASSERT_TRUE(run.add(d));
    ASSERT_TRUE(run.finish());
  }
  {
    BulkRun later(t.app, "Add dates");  // stopped part way: Esc, then Y
    DateRecord d;
    d.DAT_KIND = "D";
    d.DAT_MONTH = "06";
    d.DAT_DAY = "01";
    ASSERT_TRUE(later.add(d));
    t.term.push_keys({key::Esc, 'Y'});
    ASSERT_TRUE(later.stop_asked());
  }
  EXPECT_NE(snapshot(t.dir.path()), before);

  r = restore(t.dir.path());
  EXPECT_EQ(r.code, kExitDone);
  EXPECT_EQ(r.out,
            " 1  2026-12-23 10:00  Add dates, 1 record, stopped part way\n"
            " 2  2026-12-23 10:00  Name deletes, 5 records\n");

  r = restore(t.dir.path(), 1);
  EXPECT_EQ(r.code, kExitDone) << r.err;
  EXPECT_EQ(r.out, "Run 1 (Add dates, 2026-12-23 10:00) taken back: 1 record restored\n");
  r = restore(t.dir.path(), 2);
  EXPECT_EQ(r.code, kExitDone) << r.err;
  EXPECT_EQ(r.out, "Run 2 (Name deletes, 2026-12-23 10:00) taken back: 5 records restored\n");
  EXPECT_EQ(snapshot(t.dir.path()), before);

  r = restore(t.dir.path(), 2);
  EXPECT_EQ(r.code, kExitFailed);
  EXPECT_EQ(r.err, "rostella: restore: run 2 (Name deletes, 2026-12-23 10:00) was taken back already\n");
  r = restore(t.dir.path(), 3);
  EXPECT_EQ(r.code, kExitFailed);
  EXPECT_EQ(r.err, "rostella: restore: there is no run 3 (2 kept; `rostella restore` lists them)\n");
  EXPECT_EQ(snapshot(t.dir.path()), before);
}

TEST(Restore, ADeleteKilledHalfWayLeavesSoundFilesAndEveryNameRestorable) {
  TestApp t;
  {
    BulkRun fill(t.app, "Import");
    for (int i = 0; i < 3000; ++i) {
      NameRecord n;
      n.NAM_LAST = "Name" + std::to_string(i);
      ASSERT_TRUE(fill.add(n));
    }
  }
  ASSERT_EQ(restore(t.dir.path(), 0).code, kExitDone);
  const Snapshot before = snapshot(t.dir.path());
  const pid_t child = fork();
  if (child == 0) {
    // A program of its own deleting every name, committing every hundred as it would at a
    // question, until it is killed.
    FixedClock clock(testing::test_now());
    HeadlessTerminal term;
    Screen screen(term, clock);
    App app(screen, clock);
    if (!open_data_files(app, t.dir.path()).ok) _exit(2);
    BulkRun run(app, "Name deletes");
    NameRecord n;
    for (int i = 1;; ++i) {
      app.names_file.set_before_first(NameKey::Name);
      if (!app.names_file.next(n)) break;
      if (!run.remove_name()) _exit(3);
      if (i % 100 == 0) app.before_wait();
      ::usleep(100);
    }
    _exit(0);
  }
  // Killed once a good part of the delete is committed, and well before its end.
  NamesFile watch;
  ASSERT_TRUE(watch.open(t.dir.path() / "NAMES.FIL"));
  for (int i = 0; i < 2000 && watch.count() > 2500; ++i) ::usleep(5000);
  ASSERT_EQ(::kill(child, SIGKILL), 0);
  int status = 0;
  ::waitpid(child, &status, 0);
  ASSERT_TRUE(WIFSIGNALED(status)) << "the delete ended before it was killed";

  sqlite3* db = nullptr;
  ASSERT_EQ(sqlite3_open((t.dir.path() / "NAMES.FIL").c_str(), &db), SQLITE_OK);
  sqlite3_stmt* st = nullptr;
  ASSERT_EQ(sqlite3_prepare_v2(db, "PRAGMA integrity_check", -1, &st, nullptr), SQLITE_OK);
  ASSERT_EQ(sqlite3_step(st), SQLITE_ROW);
  EXPECT_STREQ(reinterpret_cast<const char*>(sqlite3_column_text(st, 0)), "ok");
  sqlite3_finalize(st);
  sqlite3_close(db);

  // The committed part of the delete is listed as stopped part way and comes back whole.
  Result r = restore(t.dir.path());
  ASSERT_EQ(r.out.rfind(" 1  2026-12-23 10:00  Name deletes, ", 0), 0u) << r.out;
  EXPECT_NE(r.out.find("stopped part way"), std::string::npos) << r.out;
  r = restore(t.dir.path(), 1);
  EXPECT_EQ(r.code, kExitDone) << r.err;
  EXPECT_EQ(snapshot(t.dir.path()), before);
}

}  // namespace
}  // namespace rostella
