// The command line: its parsing, `upcoming` over the alarm's edge cases, and `backup` while
// another connection writes.
#include "programs/command_line.hpp"

#include <gtest/gtest.h>
#include <sqlite3.h>

#include <atomic>
#include <sstream>
#include <thread>

#include "data/data_files.hpp"
#include "data/name_keys.hpp"
#include "support/temp_dir.hpp"

namespace rostella {
namespace {

using testing::TempDir;
using Command = CommandLine::Command;

// Rows with ok false fill command, dir and days only as placeholders: the loop leaves such a row
// once its error text is compared. The error text is compared for good rows too, so a successful
// parse must leave it empty.
TEST(CommandLineParse, CommandsOptionsAndBadUsage) {
  struct Case {
    std::vector<const char*> args;
    bool ok;
    Command command;
    std::string dir;
    int days;
    std::string error;
  } cases[] = {
      {{}, true, Command::Screens, "", 0, ""},
      {{"-C", "/x"}, true, Command::Screens, "/x", 0, ""},
      {{"--version"}, true, Command::Version, "", 0, ""},
      {{"-C", "a", "--help"}, true, Command::Help, "a", 0, ""},
      {{"upcoming"}, true, Command::Upcoming, "", 0, ""},
      {{"-C", "b", "upcoming", "7"}, true, Command::Upcoming, "b", 7, ""},
      {{"upcoming", "999"}, true, Command::Upcoming, "", 999, ""},
      {{"upcoming", "0"}, false, Command::Screens, "", 0, "DAYS must be a number from 1 to 999, not 0"},
      {{"upcoming", "1000"}, false, Command::Screens, "", 0, "DAYS must be a number from 1 to 999, not 1000"},
      {{"upcoming", "7x"}, false, Command::Screens, "", 0, "DAYS must be a number from 1 to 999, not 7x"},
      {{"upcoming", "1", "2"}, false, Command::Screens, "", 0, "upcoming takes at most one number of days"},
      {{"backup"}, false, Command::Screens, "", 0, "backup needs one folder to copy into"},
      {{"-C"}, false, Command::Screens, "", 0, "-C needs a folder"},
      {{"-x"}, false, Command::Screens, "", 0, "unknown option -x"},
      {{"frobnicate"}, false, Command::Screens, "", 0, "unknown command frobnicate"},
      // -C goes before the command, as with git and make.
      {{"upcoming", "-C", "d"}, false, Command::Screens, "", 0, "upcoming takes at most one number of days"},
  };
  for (const Case& c : cases) {
    std::vector<const char*> argv{"rostella"};
    argv.insert(argv.end(), c.args.begin(), c.args.end());
    std::string error;
    // The vector has no null pointer at its end, so the parser must go by the count. The program
    // name counts as well: "-C b upcoming 7" makes argc 5.
    const auto cl = parse_command_line(static_cast<int>(argv.size()), argv.data(), error);
    const std::string shown = c.args.empty() ? "(none)" : c.args[0];
    ASSERT_EQ(cl.has_value(), c.ok) << shown << ": " << error;
    EXPECT_EQ(error, c.error) << shown;
    if (!cl) continue;
    EXPECT_EQ(cl->command, c.command) << shown;
    EXPECT_EQ(cl->dir.string(), c.dir) << shown;
    EXPECT_EQ(cl->days, c.days) << shown;
  }
}

// Members are destroyed in reverse order, so files goes before dir and the data files are not left
// open past the folder's own object.
struct Folder {
  TempDir dir;
  DataFiles files;
  Folder(int alarm_days = 7) {
    std::string err;
    SettingsRecord set = default_settings();
    set.SET_ALARM_DAYS = static_cast<std::uint8_t>(alarm_days);
    // A constructor cannot use the ASSERT macros, which return from the function, so a failure
    // here is recorded and construction goes on.
    EXPECT_TRUE(create_data_files(dir.path(), err, set)) << err;
    EXPECT_TRUE(open_data_files(files, dir.path()).ok);
  }
  std::int32_t add_name(const char* last, const char* first, const char* company = "") {
    NameRecord n;
    n.NAM_LAST = last;
    n.NAM_FIRST = first;
    n.NAM_COMPANY = company;
    fix_keys(n);  // stored as the screens store it
    EXPECT_TRUE(files.names_file.add(n)) << files.names_file.error_text();
    // Read straight after the add, this is the number of the new record, which add_date takes as
    // its name argument to tie a date to it.
    return files.names_file.record_number();
  }
  // A name of 0 ties the date to nobody, and an empty yy makes it a yearly date with no age to
  // print.
  void add_date(const char* mm, const char* dd, const char* yy, const char* line1, std::int32_t name = 0,
                const char* kind = "D") {
    DateRecord d;
    d.DAT_KIND = kind;
    d.DAT_MONTH = mm;
    d.DAT_DAY = dd;
    d.DAT_YEAR = yy;
    d.DAT_LINE1 = line1;
    d.DAT_NAMEPTR = name;
    EXPECT_TRUE(files.dates_file.add(d)) << files.dates_file.error_text();
  }
  // What `rostella -C DIR upcoming [days]` prints on the given day, and its exit code.
  std::string upcoming(int year, int month, int day, int days, int* code = nullptr) {
    CommandLine cl;
    cl.command = Command::Upcoming;
    cl.dir = dir.path();
    cl.days = days;
    // The day is fixed, so the weekdays, ages and window in the expected text hold whenever the
    // test runs.
    FixedClock clock({year, month, day, 0});
    std::ostringstream out, err;
    const int rc = run_command(cl, out, err, clock);
    if (code) *code = rc;
    // Checked here for all callers: even a run that lists nothing must leave the error stream
    // empty.
    EXPECT_EQ(err.str(), "");
    return out.str();
  }
};

TEST(Upcoming, AcrossTheYearEndSoonestFirstWithTheTiedNameAndTheAge) {
  Folder f;
  const std::int32_t john = f.add_name("Abbott", "John");
  const std::int32_t acme = f.add_name("", "Ann", "Acme Corp");  // no last name: the company shows
  // The dates go in out of order, so the listing has to sort them. A day already past this year
  // counts for the next: 01/02 is listed in 2027, while 12/29 next falls 364 days on and drops
  // out.
  f.add_date("01", "04", "", "Too late");
  f.add_date("01", "02", "", "Order due", acme);
  f.add_date("01", "03", "", "Jan third");
  f.add_date("12", "29", "", "Yesterday");
  f.add_date("12", "31", "86", "Birthday", john);
  f.add_date("12", "30", "", "Today");
  f.add_date("12", "30", "", "Today too");
  f.add_date("12", "30", "", "A note", 0, "N");  // notes are not dates
  // Today December 30, five days: December 30 and 31, January 1 to 3; January 4 is not.
  const std::string expected =
      "Wed 12/30/2026  Today\n"
      "Wed 12/30/2026  Today too\n"
      // The age as the date form shows it today: 40 only from tomorrow on.
      "Thu 12/31/2026  Birthday                          Abbott, John  Age: 39 YRS\n"
      "Sat 01/02/2027  Order due                         Acme Corp\n"
      "Sun 01/03/2027  Jan third\n";
  EXPECT_EQ(f.upcoming(2026, 12, 30, 5), expected);
}

TEST(Upcoming, February29InACommonYearIsMarch1AndTheDefaultIsTheAlarmSetting) {
  // The call below asks for 0 days, so the setting of 3 decides: February 27, 28 and March 1.
  // March 2 would be the fourth day.
  Folder f(/*alarm_days=*/3);
  f.add_date("03", "01", "", "March first");
  // Added after March first but listed before it, though both fall on March 1: the file's order is
  // not the order of adding here.
  f.add_date("02", "29", "", "Leap day");
  f.add_date("02", "28", "", "Last of Feb");
  f.add_date("03", "02", "", "Too late");
  // 2027 is a common year: 02/29 falls on March 1; dates of one day keep the file's order.
  EXPECT_EQ(f.upcoming(2027, 2, 27, 0),
            "Sun 02/28/2027  Last of Feb\n"
            "Mon 03/01/2027  Leap day\n"
            "Mon 03/01/2027  March first\n");
}

TEST(Upcoming, TwoDigitYearsInTheWindowAndNothingDueOrNoAlarm) {
  Folder f(/*alarm_days=*/0);
  f.add_date("06", "10", "28", "Opening");  // 2028 in the window of 2026: still to go
  // The span is counted to today: 2026 - 1931 gives 95, reached on the anniversary itself. Opening
  // is listed on its day in 2026 although its year is 2028, with the 24 months still to go.
  f.add_date("06", "09", "31", "Founded");  // 1931
  EXPECT_EQ(f.upcoming(2026, 6, 9, 2),
            "Tue 06/09/2026  Founded                           Age: 95 YRS\n"
            "Wed 06/10/2026  Opening                           To go: 24 MOS\n");
  int code = -1;
  // Thirty days from July 1 end on July 30, and both June dates have passed until next year. An
  // empty listing is still a success.
  EXPECT_EQ(f.upcoming(2026, 7, 1, 30, &code), "");
  EXPECT_EQ(code, kExitDone);
  // Founded falls on this very day, yet a window of 0 days leaves out even today.
  EXPECT_EQ(f.upcoming(2026, 6, 9, 0, &code), "");  // no days asked, and the alarm is off
  EXPECT_EQ(code, kExitDone);
}

TEST(Backup, AConsistentCopyWhileAnotherProgramWritesAndNeverIntoDataFiles) {
  Folder f;
  for (int i = 0; i < 200; ++i) f.add_name("Before", std::to_string(i).c_str());
  f.files.names_file.close();

  // A second program adds names as fast as it can meanwhile, one transaction each.
  std::atomic<bool> stop{false};
  // A failed ASSERT in the lambda returns from the lambda only: the writer ends, the failure is
  // recorded, and the main thread carries on.
  std::thread writer([&] {
    DataFiles other;
    ASSERT_TRUE(open_data_files(other, f.dir.path()).ok);
    NameRecord n;
    n.NAM_LAST = "During";
    while (!stop) ASSERT_TRUE(other.names_file.add(n)) << other.names_file.error_text();
  });
  TempDir target;
  CommandLine cl;
  cl.command = Command::Backup;
  cl.dir = f.dir.path();
  // The test does not create this folder, so the backup has to.
  cl.target = target.path() / "copy";
  std::ostringstream out, err;
  FixedClock clock({2026, 12, 25, 0});
  const int code = run_command(cl, out, err, clock);
  // The writer is stopped and joined before the exit code is asserted. A failed ASSERT returns
  // from the test, and destroying a thread that is still joinable would end the whole process.
  stop = true;
  writer.join();
  ASSERT_EQ(code, kExitDone) << err.str();

  DataFiles copy;
  ASSERT_TRUE(open_data_files(copy, cl.target).ok);
  const std::int64_t kept = copy.names_file.count();  // the kept count matches the rows
  // How many of the writer's names get into the copy depends on timing, but the 200 added before
  // it started must be there.
  EXPECT_GE(kept, 200);
  // The copy is also read directly through SQLite, so the count kept by the data files is compared
  // with rows counted independently.
  sqlite3* db = nullptr;
  ASSERT_EQ(sqlite3_open((cl.target / "NAMES.FIL").c_str(), &db), SQLITE_OK);
  sqlite3_stmt* st = nullptr;
  sqlite3_prepare_v2(
      db, "SELECT (SELECT count(*) FROM names), (SELECT integrity_check FROM pragma_integrity_check)", -1,
      &st, nullptr);
  // The result of the prepare is not looked at, but a failed one leaves st null, and stepping that
  // does not give SQLITE_ROW.
  ASSERT_EQ(sqlite3_step(st), SQLITE_ROW);
  EXPECT_EQ(sqlite3_column_int64(st, 0), kept);
  EXPECT_STREQ(reinterpret_cast<const char*>(sqlite3_column_text(st, 1)), "ok");
  // The statement has to go first, as sqlite3_close refuses to close a connection with statements
  // still open.
  sqlite3_finalize(st);
  sqlite3_close(db);

  // Into a folder that holds data files: refused, nothing written.
  std::ostringstream out2, err2;
  // Source and target are now the same folder. The fresh streams keep the first run's output out
  // of these checks.
  cl.target = f.dir.path();
  EXPECT_EQ(run_command(cl, out2, err2, clock), kExitFailed);
  EXPECT_NE(err2.str().find("already exist"), std::string::npos) << err2.str();
  EXPECT_EQ(out2.str(), "");
}

}  // namespace
}  // namespace rostella
