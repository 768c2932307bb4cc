// The mass date add ("Add Dates") and the date and note deletes of the Utilities window: the
// window, its checks, the runs over the dates file, Esc during a run, and a write that fails in
// the middle of one.
#include <gtest/gtest.h>
#include <sqlite3.h>

#include <set>
#include <string>
#include <vector>

#include "dates_support.hpp"
#include "names_support.hpp"
#include "procedures/catalogue.hpp"
#include "support/test_app.hpp"

namespace rostella {
namespace {

using testing::add_date;
using testing::add_name;
using testing::Dated;
using testing::find_on_screen;
using testing::TestApp;

std::vector<DateRecord> stored_dates(App& app) {
  std::vector<DateRecord> out;
  DateRecord d;
  app.dates_file.set_before_first(DateKey::Date);
  while (app.dates_file.next(d)) out.push_back(d);
  EXPECT_FALSE(app.dates_file.failed()) << app.dates_file.error_text();
  return out;
}

// "mmdd/yy" of every stored date, in date key order.
std::vector<std::string> month_days(App& app) {
  std::vector<std::string> out;
  for (const DateRecord& d : stored_dates(app))
    out.push_back(d.DAT_MONTH.str() + d.DAT_DAY.str() + "/" + d.DAT_YEAR.str());
  return out;
}

// Typed keys: '|' is Enter, every other byte itself.
void type(HeadlessTerminal& term, std::string_view keys) {
  for (char c : keys) term.push_key(c == '|' ? key::Enter : static_cast<unsigned char>(c));
}

// Makes the dates file refuse a write the way a failing disk would, with SQLite's own message.
void refuse_in_dates(TestApp& t, const std::string& trigger_sql) {
  sqlite3* db = nullptr;
  ASSERT_EQ(sqlite3_open((t.dir / "DATES.FIL").c_str(), &db), SQLITE_OK);
  char* err = nullptr;
  EXPECT_EQ(sqlite3_exec(db, trigger_sql.c_str(), nullptr, nullptr, &err), SQLITE_OK) << (err ? err : "");
  sqlite3_free(err);
  sqlite3_close(db);
}

// ---- Add Dates ------------------------------------------------------------------------------

// The window's texts at their rows and columns, relative to its top left corner.
TEST(MassDateAdd, TheWindowAndTheTiedName) {
  TestApp t;
  const std::int32_t ann = add_name(t.app, {.first = "Ann", .last = "Archer"});
  t.app.RANGE_STATE = RANGE_STOP;
  t.app.STOP_NAME_PTR = ann;
  t.call(MASS_DTE, false);
  const auto corner = find_on_screen(t.term,
                                     "\xC9\xCD\xCD\xCD"
                                     "Add Dates");  // the frame's corner, the title at column 5
  ASSERT_TRUE(corner) << t.term.dump();
  auto at = [&](int row, int col, std::string_view text) {
    EXPECT_EQ(t.term.text(corner->first + row - 1, corner->second + col - 1, static_cast<int>(text.size())),
              text)
        << "row " << row << " col " << col << "\n"
        << t.term.dump();
  };
  at(2, 4, "Tie to: Archer, Ann");
  at(4, 4, "Starting Month/Day:");
  at(4, 26, "/");
  at(4, 34, "Ending Month/Day:");
  at(4, 54, "/");
  at(6, 3, "Choose");
  at(6, 15, "A. Day of Month (1-31):");
  at(7, 3, "A or B:");
  at(8, 15, "B. Day of Week:");
  at(9, 18, "(1=Sun 2=Mon 3=Tue 4=Wed 5=Thu 6=Fri 7=Sat");
  at(10, 19, "8=Every day from start to end)");
  at(12, 18, "Repetition:");
  at(12, 32, "(1=1st occurrence in month, 2=2nd,");
  at(13, 19, "3=3rd, 4=4th, 5=Every week, 6=Every other week)");
  at(15, 4, "Description:");
  at(16, 17, "<-- 1st Line --><-- 2nd Line -> (Calendars)");
  at(18, 4, "Year (current year if blank):");
  at(18, 45, "Mass Delete (Y/N): Y");
  at(20, 20, "Additional Notes (optional):");
  at(24, 5, "Shift<Enter> Begin Adds");
  at(24, 49, "Shift<Esc> Quit");
  EXPECT_EQ(t.term.cursor().row, corner->first + 3);  // on the start month
  EXPECT_EQ(t.term.cursor().col, corner->second + 23);
}

// A year of first Mondays, tied to the chosen name, with a note; the blank year becomes this
// year's two digits (2026: "26").
TEST(MassDateAdd, AYearOfFirstMondaysTiedToAName) {
  TestApp t;  // 23 December 2026
  const std::int32_t ann = add_name(t.app, {.first = "Ann", .last = "Archer"});
  t.app.RANGE_STATE = RANGE_STOP;
  t.app.STOP_NAME_PTR = ann;
  // No day of month; Monday, the first; the description, year and flag as they are; a note.
  type(t.term, "01011231|2|1|Staff meeting   Room 4|||Bring the figures||");
  t.call(MASS_DTE);
  EXPECT_EQ(t.app.STATUS_MESSAGE.clipped(), "Added 12 date record(s)");
  EXPECT_EQ(month_days(t.app),
            (std::vector<std::string>{"0105/26", "0202/26", "0302/26", "0406/26", "0504/26", "0601/26",
                                      "0706/26", "0803/26", "0907/26", "1005/26", "1102/26", "1207/26"}));
  for (const DateRecord& d : stored_dates(t.app)) {
    EXPECT_EQ(d.DAT_NAMEPTR, ann);
    EXPECT_EQ(d.DAT_KIND, "D");
    EXPECT_EQ(d.DAT_LINE1, "Staff meeting");
    EXPECT_EQ(d.DAT_LINE2, "Room 4");
    EXPECT_EQ(d.DAT_MASSDEL, "Y");
    EXPECT_EQ(d.DAT_TIME, 0);
    EXPECT_EQ(d.DAT_CHANGED, t.app.today());
    EXPECT_EQ(d.DAT_NOTES[0], "Bring the figures");
    EXPECT_TRUE(d.DAT_NOTES[1].blank());
  }
}

// Shift-Enter from the first fields runs every check in order; the first failing one keeps the
// cursor and shows its message, and nothing is added.
TEST(MassDateAdd, TheChecksStopTheRunWithTheirMessages) {
  struct Case {
    const char* typed;  // start, end, then A and B with Enter after each
    const char* message;
  };
  const Case cases[] = {
      {"0510"
       "0510",
       "END DAY must be after START"},
      {"0310"
       "02",
       "END MONTH before START MONTH"},
      {"0101"
       "1231"
       "||",
       "Choose either A or B"},
      {"0101"
       "1231"
       "|3|",
       "REPITITION with DAY OF WEEK"},
      {"0101"
       "1231"
       "5|3|",
       "Choose either A or B"},
  };
  for (const Case& c : cases) {
    TestApp t;
    type(t.term, c.typed);
    t.term.push_key(key::ShiftEnter);
    t.call(MASS_DTE, false);
    EXPECT_TRUE(find_on_screen(t.term, c.message)) << c.typed << "\n" << t.term.dump();
    EXPECT_GE(t.term.beeps(), 1);
    EXPECT_EQ(t.app.dates_file.count(), 0);
  }
  // A description is required (a beep only), and so is a numeric year; Shift-Esc adds nothing.
  TestApp t;
  int stage = 0;
  type(t.term,
       "0101"
       "1231"
       "|2|1|");
  t.term.push_key(key::ShiftEnter);
  t.term.on_idle = [&](HeadlessTerminal& term) {
    switch (stage++) {
      case 0:
        EXPECT_EQ(term.beeps(), 1);
        type(term, "Payday|x");
        term.push_key(key::ShiftEnter);
        break;
      case 1:
        EXPECT_EQ(term.beeps(), 2);
        term.push_key(key::ShiftEsc);
        break;
      default:
        break;
    }
  };
  t.call(MASS_DTE);
  EXPECT_EQ(stage, 2);
  EXPECT_EQ(t.app.dates_file.count(), 0);
  EXPECT_TRUE(t.app.STATUS_MESSAGE.blank());
}

// Every day needs no repetition: the cursor goes from the day of week to the description. A day
// of the month with a blank year adds yearly dates.
TEST(MassDateAdd, EveryDayAndADayOfTheMonth) {
  TestApp t;
  int stage = 0;
  type(t.term,
       "0301"
       "0305"
       "|8|");
  t.term.on_idle = [&](HeadlessTerminal& term) {
    if (stage++ > 0) return;
    const auto desc = find_on_screen(term, "Description:");
    ASSERT_TRUE(desc);
    EXPECT_EQ(term.cursor().row, desc->first);
    term.push_text("Fair");
    term.push_key(key::ShiftEnter);
  };
  t.call(MASS_DTE);
  EXPECT_EQ(month_days(t.app),
            (std::vector<std::string>{"0301/26", "0302/26", "0303/26", "0304/26", "0305/26"}));

  TestApp u;
  type(u.term,
       "0101"
       "1231"
       "31|||Rent");
  u.term.push_key(key::ShiftEnter);
  u.call(MASS_DTE);
  EXPECT_EQ(u.app.STATUS_MESSAGE.clipped(), "Added 7 date record(s)");
  EXPECT_EQ(month_days(u.app), (std::vector<std::string>{"0131/  ", "0331/  ", "0531/  ", "0731/  ",
                                                         "0831/  ", "1031/  ", "1231/  "}));
}

// Esc during the run asks; Y stops it with what was added so far, N lets it go on.
TEST(MassDateAdd, EscDuringTheRun) {
  for (auto [answer, want] : {std::pair{'Y', 0}, std::pair{'N', 12}}) {
    TestApp t;
    type(t.term,
         "0101"
         "1231"
         "|2|1|Pay|||||");
    t.term.push_keys({key::Esc, static_cast<KeyCode>(answer)});
    t.call(MASS_DTE);
    EXPECT_EQ(t.app.dates_file.count(), want) << answer;
    EXPECT_EQ(t.app.STATUS_MESSAGE.clipped(), "Added " + std::to_string(want) + " date record(s)");
  }
}

// A failed add stops the run: the stop dialog shows the file's own error, and the count is
// what the file holds.
TEST(MassDateAdd, AFailedAddStopsTheRunWithItsError) {
  TestApp t;
  refuse_in_dates(t,
                  "CREATE TRIGGER refuse BEFORE INSERT ON dates WHEN new.DAT_MONTH = '03' "
                  "BEGIN SELECT RAISE(ABORT, 'no room for March'); END");
  int stage = 0;
  type(t.term,
       "0101"
       "1231"
       "|2|1|Pay");
  t.term.push_key(key::ShiftEnter);
  t.term.on_idle = [&](HeadlessTerminal& term) {
    if (stage++ > 0) return;
    EXPECT_TRUE(find_on_screen(term, "Program Stop  DATES File System Error (no room for March)"))
        << term.dump();
    term.push_key(key::Enter);
  };
  t.call(MASS_DTE);
  EXPECT_EQ(stage, 1);
  EXPECT_EQ(month_days(t.app), (std::vector<std::string>{"0105/26", "0202/26"}));
  EXPECT_EQ(t.app.STATUS_MESSAGE.clipped(), "Added 2 date record(s)");
}

// ---- Date and note deletes ------------------------------------------------------------------

struct DeleteFixture {
  TestApp t;
  std::int32_t ann = 0, bob = 0;
  DeleteFixture() {
    add_category_of(t);
    ann = add_name(t.app, {.first = "Ann", .last = "Archer", .cats = {"HOME", "FAM"}});
    bob = add_name(t.app, {.first = "Bob", .last = "Baker"});
    const Dated dates[] = {
        {.mmdd = "0315", .line1 = "yearly"},
        {.mmdd = "0315", .yy = "95", .line1 = "mar95"},
        {.mmdd = "1110", .yy = "95", .line1 = "nov95 ann", .name = ann},
        {.mmdd = "1201", .yy = "95", .line1 = "dec95"},
        {.mmdd = "0105", .yy = "96", .line1 = "jan96 bob", .name = bob},
        {.mmdd = "0228", .yy = "96", .line1 = "feb96 ann", .name = ann},
        {.mmdd = "0301", .yy = "96", .line1 = "mar96"},
        {.mmdd = "1110", .yy = "99", .line1 = "nov99"},
        {.mmdd = "0110", .yy = "99", .line1 = "jan99"},
        {.mmdd = "0110", .yy = "00", .line1 = "jan00"},
        {.mmdd = "0316", .yy = "95", .line1 = "note Y", .kind = "N", .time = 100},
    };
    for (const Dated& d : dates) add_date(t.app, d);
    // Protected: a date and a note whose flag is not Y.
    add_protected({.mmdd = "0320", .yy = "95", .line1 = "mar95 N"});
    add_protected({.mmdd = "0315", .yy = "95", .line1 = "note N", .kind = "N", .time = 200});
  }
  static void add_category_of(TestApp& t) { testing::add_category(t.app, "FAM", "Family"); }
  void add_protected(const Dated& d) {
    add_date(t.app, d);
    DateRecord r;
    ASSERT_TRUE(t.app.dates_file.get(t.app.dates_file.record_number(), r));
    r.DAT_MASSDEL = "N";
    ASSERT_TRUE(t.app.dates_file.put(r)) << t.app.dates_file.error_text();
  }
  std::set<std::string> lines() {
    std::set<std::string> out;
    for (const DateRecord& d : stored_dates(t.app)) out.insert(d.DAT_LINE1.clipped());
    return out;
  }
};

TEST(DateDeletes, TheRecordsOfTheRangeTheYearTheCategoryAndTheName) {
  using S = std::set<std::string>;
  struct Case {
    const char* what;
    int from, to;
    const char* year;
    const char* category;
    bool tied_to_bob;
    std::uint8_t mode;
    S deleted;
  };
  const std::uint8_t D = NAME_LIST_DATE_DELETES, N = NAME_LIST_NOTE_DELETES;
  const Case cases[] = {
      {"a blank year: the yearly dates only", 1, 12, "  ", "", false, D, {"yearly"}},
      {"March 95, the protected one kept", 3, 3, "95", "", false, D, {"mar95"}},
      {"over the year's end", 11, 2, "95", "", false, D, {"nov95 ann", "dec95", "jan96 bob", "feb96 ann"}},
      {"99 is followed by 00", 11, 2, "99", "", false, D, {"nov99", "jan00"}},
      {"a category: untied dates skipped", 11, 2, "95", "FAM", false, D, {"nov95 ann", "feb96 ann"}},
      {"the tied name, whatever the category", 1, 12, "96", "FAM", true, D, {"jan96 bob"}},
      {"notes: only those flagged Y", 3, 3, "95", "", false, N, {"note Y"}},
  };
  for (const Case& c : cases) {
    DeleteFixture f;
    const S before = f.lines();
    f.t.app.set.SET_FROM_MONTH = static_cast<std::uint8_t>(c.from);
    f.t.app.set.SET_TO_MONTH = static_cast<std::uint8_t>(c.to);
    f.t.app.set.SET_FROM_YEAR = c.year;
    f.t.app.set.SET_CATEGORY = c.category;
    if (c.tied_to_bob) {
      f.t.app.RANGE_STATE = RANGE_STOP;
      f.t.app.STOP_NAME_PTR = f.bob;
    }
    f.t.app.NAME_LIST_MODE = c.mode;
    f.t.call(DATE_DEL);
    S want = before;
    for (const std::string& gone : c.deleted) want.erase(gone);
    EXPECT_EQ(f.lines(), want) << c.what;
    EXPECT_EQ(f.t.app.STATUS_MESSAGE.clipped(), "Deleted " + std::to_string(c.deleted.size()) + " record(s)")
        << c.what;
  }
}

TEST(DateDeletes, EscStopsTheRunAndAFailedDeleteStopsItWithItsError) {
  for (auto [answer, deleted] : {std::pair{'Y', 0}, std::pair{'N', 4}}) {
    DeleteFixture f;
    f.t.app.set.SET_FROM_MONTH = 11;
    f.t.app.set.SET_TO_MONTH = 2;
    f.t.app.set.SET_FROM_YEAR = "95";
    f.t.app.NAME_LIST_MODE = NAME_LIST_DATE_DELETES;
    f.t.term.push_keys({key::Esc, static_cast<KeyCode>(answer)});
    f.t.call(DATE_DEL);
    EXPECT_EQ(f.t.app.STATUS_MESSAGE.clipped(), "Deleted " + std::to_string(deleted) + " record(s)");
  }

  // The third of the four fails: the two before it stay deleted, the stop dialog and the
  // status say why, and no count is reported.
  DeleteFixture f;
  refuse_in_dates(f.t,
                  "CREATE TRIGGER refuse BEFORE DELETE ON dates WHEN old.DAT_LINE1 = 'jan96 bob' "
                  "BEGIN SELECT RAISE(ABORT, 'locked by test'); END");
  f.t.app.set.SET_FROM_MONTH = 11;
  f.t.app.set.SET_TO_MONTH = 2;
  f.t.app.set.SET_FROM_YEAR = "95";
  f.t.app.NAME_LIST_MODE = NAME_LIST_DATE_DELETES;
  int stage = 0;
  f.t.term.on_idle = [&](HeadlessTerminal& term) {
    if (stage++ > 0) return;
    EXPECT_TRUE(find_on_screen(term, "Program Stop  DATES File System Error (locked by test)"))
        << term.dump();
    term.push_key(key::Enter);
  };
  f.t.call(DATE_DEL);
  EXPECT_EQ(stage, 1);
  const std::set<std::string> left = f.lines();
  EXPECT_FALSE(left.count("nov95 ann"));
  EXPECT_FALSE(left.count("dec95"));
  EXPECT_TRUE(left.count("jan96 bob"));
  EXPECT_TRUE(left.count("feb96 ann"));
  EXPECT_EQ(f.t.app.STATUS_MESSAGE.clipped(), "File System Error (locked by t");
}

}  // namespace
}  // namespace rostella
