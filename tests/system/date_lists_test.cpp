// The two date lists through the headless terminal: where the all-dates list opens, its finder,
// the order of yearly and dated dates, the empty file; the filtered list's modes, its edits and
// when it closes by itself.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "dates_support.hpp"
#include "names_support.hpp"
#include "procedures/catalogue.hpp"
#include "support/test_app.hpp"

namespace rostella {
namespace {

using testing::add_category;
using testing::add_date;
using testing::add_name;
using testing::date_rows;
using testing::Dated;
using testing::TestApp;

// A list line as the lists show it from window column 3: the date, two blanks, the
// description in 31 columns, two blanks, the tie.
std::string line(const std::string& date, const std::string& desc, char tied = '-') {
  std::string d = desc;
  // resize pads a short description and cuts a long one, so that a line is 8 + 2 + 31 + 2 + 1 = 44
  // characters for a date of 8.
  d.resize(31, ' ');
  return date + "  " + d + "  " + tied;
}

TEST(AllDatesList, OpensAtTodayAndFindsByMonthAndDay) {
  TestApp t;  // 23 December 2026
  add_date(t.app, {"0301", "", "Spring"});
  add_date(t.app, {"0915", "", "September"});
  add_date(t.app, {"1002", "", "October"});
  // A tie to record 1 though the names file is empty: the list marks the line Y by the pointer
  // alone. It is added before the yearly date of the same day, so the order expected below comes
  // from the key and not from the order of adding.
  add_date(t.app, {"1225", "90", "Dated Xmas", 1});
  add_date(t.app, {"1225", "", "Yearly Xmas"});
  // If notes were listed, this one would take the top line, as 12/24 comes before both dates of
  // 12/25.
  add_date(t.app, {"1224", "26", "Today's note", 0, "N"});

  int stage = 0;
  t.term.on_idle = [&](HeadlessTerminal& term) {
    switch (stage++) {
      case 0:
        // The first date on or after today's month/day on top; the yearly date before the dated.
        EXPECT_EQ(date_rows(term, 16), (std::vector<std::string>{line("12/25---", "Yearly Xmas"),
                                                                 line("12/25/90", "Dated Xmas", 'Y')}));
        term.push_keys({'1', key::Enter});  // "1 " sorts after "09" and before "10"
        break;
      case 1:
        EXPECT_EQ(date_rows(term, 16).front(), line("10/02---", "October"));
        EXPECT_EQ(term.text(2, 31, 4), "1   ") << "the find text stays shown";
        // Backspace takes out the 1 that the finder kept, so the new search is for 09 and not for
        // 109.
        term.push_keys({key::Backspace, '0', '9', key::Enter});
        break;
      case 2:
        EXPECT_EQ(date_rows(term, 16).front(), line("09/15---", "September"));
        term.push_key(key::CtrlPgUp);
        break;
      case 3:
        // Five of the six records: from the first date on, the whole list fits in the window,
        // without the note.
        EXPECT_EQ(date_rows(term, 16).size(), 5u);
        EXPECT_EQ(date_rows(term, 16).front(), line("03/01---", "Spring"));
        term.push_key(key::Esc);
        break;
      default:
        break;
    }
  };
  t.call(SHOW_DAT);
  EXPECT_EQ(stage, 4);
  // The mode was not set before the call; SHOW_DAT sets it itself.
  EXPECT_EQ(t.app.DATE_VIEW_MODE, DATE_VIEW_ALL);
}

TEST(AllDatesList, OnTheLastDayOfTheYearItOpensOnTheLastDate) {
  TestApp t;
  // No date lies on or after 12/31 and the search does not wrap round to January, so the list
  // falls back to the last date there is.
  t.clock.set({2026, 12, 31});
  add_date(t.app, {"0105", "", "Early"});
  add_date(t.app, {"0120", "", "Late"});
  bool checked = false;
  t.term.on_idle = [&](HeadlessTerminal& term) {
    EXPECT_EQ(date_rows(term, 16), (std::vector<std::string>{line("01/20---", "Late")}));
    term.push_key(key::Up);
    // A second handler takes over for the screen after Up. The assignment comes last because it
    // replaces the lambda being run.
    term.on_idle = [&](HeadlessTerminal& again) {
      EXPECT_EQ(date_rows(again, 16),
                (std::vector<std::string>{line("01/05---", "Early"), line("01/20---", "Late")}));
      again.push_key(key::Esc);
      checked = true;
      again.on_idle = nullptr;
    };
  };
  t.call(SHOW_DAT);
  // Without this flag the test would pass even if the second handler, with its checks, were never
  // called.
  EXPECT_TRUE(checked);
}

TEST(AllDatesList, WithNotesButNoDatesTheFormOpensAndQuittingItLeaves) {
  TestApp t;
  add_date(t.app, {"1224", "26", "A note", 0, "N"});
  // Set beforehand to something other than add, so that the check after the call shows that the
  // add form opened by the list has not left its own action behind.
  t.app.ACTION = ACTION_CHANGE;
  t.term.on_idle = [&](HeadlessTerminal& term) {
    EXPECT_TRUE(testing::find_on_screen(term, "Date for: *Date Only*"));
    // Quitting the form must also end the list, since there is still no date to show; the handler
    // is gone by then and could not send a further key.
    term.push_key(key::ShiftEsc);
    term.on_idle = nullptr;
  };
  t.call(SHOW_DAT);
  EXPECT_EQ(t.app.ACTION, ACTION_CHANGE);
  EXPECT_EQ(t.app.dates_file.count(), 1);
}

TEST(AllDatesList, AnAddedDateIsShownOnTopWithTheBarOnIt) {
  TestApp t;
  for (int m = 1; m <= 12; ++m) add_date(t.app, {testing::two(m) + "10"});
  // The keys for list and form are queued together. Ins opens the form, 06 and 15 fill month and
  // day, and the two Enters pass over the year and the field after it to the description. The year
  // stays blank, hence the dashes in 06/15---.
  t.term.push_keys({key::Ins, '0', '6', '1', '5', key::Enter, key::Enter});
  t.term.push_text("Added");
  t.term.push_key(key::ShiftEnter);
  // First called when the form has closed and the list waits again, so the added date is already
  // on screen.
  t.term.on_idle = [&](HeadlessTerminal& term) {
    EXPECT_EQ(date_rows(term, 16).front(), line("06/15---", "Added"));
    term.push_key(key::Esc);
    term.on_idle = nullptr;
  };
  t.call(SHOW_DAT);
  EXPECT_EQ(t.app.dates_file.count(), 13);
}

TEST(FilteredList, TheMonthListLosesADateMovedToAnotherMonth) {
  TestApp t;
  add_date(t.app, {"0310", "", "Stays"});
  add_date(t.app, {"0315", "", "Moves", 0});
  // As in the all-dates list, the pointer alone earns the Y: there is no name with record 7.
  add_date(t.app, {"0320", "99", "Tied", 7});
  add_date(t.app, {"0410", "", "April"});
  // CAL_MONTH picks the dates by their two-digit month, while CAL_MONTH_NAME is the text in the
  // heading; the caller has to set both to match.
  t.app.CAL_MONTH = "03";
  t.app.CAL_MONTH_NAME = "MAR";
  t.app.DATE_VIEW_MODE = DATE_VIEW_MONTH;
  int stage = 0;
  t.term.on_idle = [&](HeadlessTerminal& term) {
    switch (stage++) {
      case 0:
        EXPECT_TRUE(testing::find_on_screen(term, "Dates for: MAR"));
        EXPECT_EQ(date_rows(term, 14),
                  (std::vector<std::string>{line("03/10---", "Stays"), line("03/15---", "Moves"),
                                            line("03/20/99", "Tied", 'Y')}));
        // Down moves to 03/15 and Enter opens it for change. The form starts on the month, so 04
        // replaces it, and Shift-Enter saves without visiting the other fields.
        term.push_keys({key::Down, key::Enter, '0', '4', key::ShiftEnter});
        break;
      case 1:
        EXPECT_EQ(date_rows(term, 14),
                  (std::vector<std::string>{line("03/10---", "Stays"), line("03/20/99", "Tied", 'Y')}));
        term.push_key(key::Esc);
        break;
      default:
        break;
    }
  };
  t.call(SHOW_DTE);
  EXPECT_EQ(stage, 2);
}

TEST(FilteredList, ADateThatLeavesTheMonthListLeavesThePageWhereItWas) {
  TestApp t;  // 23 December 2026
  // Twenty dates for a window of 14 lines, so the list is longer than a page and a jump of the
  // page would be seen.
  for (int d = 1; d <= 20; ++d) add_date(t.app, {"03" + testing::two(d), "", "March " + testing::two(d)});
  t.app.CAL_MONTH = "03";
  t.app.CAL_MONTH_NAME = "MAR";
  t.app.DATE_VIEW_MODE = DATE_VIEW_MONTH;
  int stage = 0;
  t.term.on_idle = [&](HeadlessTerminal& term) {
    switch (stage++) {
      case 0:
        // Moved to April, the date on the top line leaves; the page goes on from the next one.
        term.push_keys({key::Enter, '0', '4', key::ShiftEnter});
        break;
      case 1:
        EXPECT_EQ(date_rows(term, 14).front(), line("03/02---", "March 02"));
        // Nineteen March dates are left, and the page is filled up again from 03/02 to 03/15.
        EXPECT_EQ(date_rows(term, 14).size(), 14u);
        // Added for today's month (the form's default), the new date is not listed here either.
        term.push_keys({key::Ins, key::Enter, key::Enter, key::Enter, key::Enter});
        term.push_text("December");
        term.push_key(key::ShiftEnter);
        break;
      case 2:
        // The new date cannot be brought to the top as it is not in this list, so the page must
        // stay where it was.
        EXPECT_EQ(date_rows(term, 14).front(), line("03/02---", "March 02"));
        term.push_key(key::Esc);
        break;
      default:
        break;
    }
  };
  t.call(SHOW_DTE);
  EXPECT_EQ(stage, 3);
  // Twenty dates and the one added: the moved date only changed its month, and the new one is
  // stored although it is not shown.
  EXPECT_EQ(t.app.dates_file.count(), 21);
}

TEST(FilteredList, TheNoteListClosesAfterItsLastNoteIsDeleted) {
  TestApp t;
  const std::int32_t who = add_name(t.app, {.first = "Ann", .last = "Lee"});
  const std::int32_t other = add_name(t.app, {.first = "Bob", .last = "Ray"});
  add_date(t.app, {"1201", "26", "Her note", who, "N", 100});
  // This note and the date after it each miss one condition: the note belongs to another name, and
  // the date has the right name but is not a note.
  add_date(t.app, {"1201", "26", "His note", other, "N", 100});
  add_date(t.app, {"1201", "26", "Her date", who});
  // The list is for the name in app.nam, so it has to be loaded before the call.
  ASSERT_TRUE(t.app.names_file.get(who, t.app.nam));
  t.app.DATE_VIEW_MODE = DATE_VIEW_NAME_NOTES;
  int stage = 0;
  t.term.on_idle = [&](HeadlessTerminal& term) {
    switch (stage++) {
      case 0:
        EXPECT_TRUE(testing::find_on_screen(term, "Notes for: Lee, Ann"));
        EXPECT_EQ(date_rows(term, 14), (std::vector<std::string>{line("12/01/26", "Her note", 'Y')}));
        // Del opens the record in the form for deletion, and Enter is the confirmation asked for
        // there.
        term.push_keys({key::Del, key::Enter});
        break;
      case 1:
        // The list is empty: the form opens to add a note; quitting it closes the list.
        EXPECT_TRUE(testing::find_on_screen(term, "Record will be Added"));
        term.push_key(key::ShiftEsc);
        break;
      default:
        break;
    }
  };
  t.call(SHOW_DTE);
  EXPECT_EQ(stage, 2);
  // Three records less the deleted note; quitting the add form has stored nothing.
  EXPECT_EQ(t.app.dates_file.count(), 2);
}

TEST(FilteredList, DeletingTheTopLineKeepsTheNextRecordOfTheSameDayOnTop) {
  // Twenty notes of one day (one month/day and year, so they sort alike): deleting the one on
  // the top line brings up the note after it, not a page further on.
  TestApp t;
  const std::int32_t who = add_name(t.app, {.first = "Ann", .last = "Lee"});
  // The times differ, from 100 to 2000, but do not take part in the order. The notes follow each
  // other as they were added, which gives the list a fixed order to check.
  for (int i = 1; i <= 20; ++i) add_date(t.app, {"1201", "26", "Note " + testing::two(i), who, "N", 100 * i});
  ASSERT_TRUE(t.app.names_file.get(who, t.app.nam));
  t.app.DATE_VIEW_MODE = DATE_VIEW_NAME_NOTES;
  int stage = 0;
  t.term.on_idle = [&](HeadlessTerminal& term) {
    switch (stage++) {
      case 0:
        EXPECT_EQ(date_rows(term, 14).front(), line("12/01/26", "Note 01", 'Y'));
        term.push_keys({key::Del, key::Enter});
        break;
      case 1: {
        const std::vector<std::string> rows = date_rows(term, 14);
        // Checked first because front() and back() need a page with lines on it.
        ASSERT_EQ(rows.size(), 14u);
        EXPECT_EQ(rows.front(), line("12/01/26", "Note 02", 'Y'));
        // With note 01 gone, 14 lines from note 02 end at note 15. A page begun further on would
        // end later or come up short.
        EXPECT_EQ(rows.back(), line("12/01/26", "Note 15", 'Y'));
        term.push_key(key::Esc);
        break;
      }
      default:
        break;
    }
  };
  t.call(SHOW_DTE);
  EXPECT_EQ(stage, 2);
  EXPECT_EQ(t.app.dates_file.count(), 19);
}

TEST(FilteredList, TheSelectionListsShowOnlyTiedRecordsOfNamesInTheCategory) {
  TestApp t;
  add_category(t.app, "FAM", "Family");
  const std::int32_t fam = add_name(t.app, {.last = "Kin", .cats = {"FAM"}});
  const std::int32_t stranger = add_name(t.app, {.last = "Stranger"});
  // One date for each reason to be left out: no tie here, a name outside the category at 03/03 and
  // a pointer to no name at 04/04. Kin's date alone passes.
  add_date(t.app, {"0101", "", "Untied"});
  add_date(t.app, {"0202", "", "Kin's date", fam});
  add_date(t.app, {"0303", "", "Stranger's", stranger});
  add_date(t.app, {"0404", "", "Gone name", 999});
  t.app.set.SET_CATEGORY = "FAM";
  t.app.DATE_VIEW_MODE = DATE_VIEW_SELECTED_DATES;
  t.term.on_idle = [&](HeadlessTerminal& term) {
    // The heading shows the description of the category, not its code FAM.
    EXPECT_TRUE(testing::find_on_screen(term, "Dates for: Family"));
    EXPECT_TRUE(testing::find_on_screen(term, "F9 Selection"));
    EXPECT_EQ(date_rows(term, 14), (std::vector<std::string>{line("02/02---", "Kin's date", 'Y')}));
    term.push_key(key::Ins);  // refused: no adds here
    // The refusal leaves the list open, with the message on screen, so another handler is needed
    // to close it.
    term.on_idle = [](HeadlessTerminal& again) {
      EXPECT_TRUE(testing::find_on_screen(again, "No \"Adds\" under VIEWS"));
      again.push_key(key::Esc);
      again.on_idle = nullptr;
    };
  };
  t.call(SHOW_DTE);
  // The refused Ins has added nothing.
  EXPECT_EQ(t.app.dates_file.count(), 4);

  // With a blank category every tied record of a name on file shows, untied ones never.
  TestApp u;
  // A second app, so that the category and dates of the first cannot play a part. SET_CATEGORY is
  // left at the test app's blank default.
  const std::int32_t a = add_name(u.app, {.last = "A"});
  add_date(u.app, {"0101", "", "Untied"});
  add_date(u.app, {"0202", "", "Tied", a});
  u.app.DATE_VIEW_MODE = DATE_VIEW_SELECTED_DATES;
  u.term.on_idle = [&](HeadlessTerminal& term) {
    EXPECT_EQ(date_rows(term, 14), (std::vector<std::string>{line("02/02---", "Tied", 'Y')}));
    term.push_key(key::Esc);
    term.on_idle = nullptr;
  };
  u.call(SHOW_DTE);
}

TEST(FilteredList, F9CollectsTheSelectionAgainOnlyWhenTheCategoryChanged) {
  TestApp t;
  add_category(t.app, "FAM", "Family");
  const std::int32_t fam = add_name(t.app, {.last = "Kin", .cats = {"FAM"}});
  const std::int32_t other = add_name(t.app, {.last = "Other"});
  add_date(t.app, {"0202", "", "Kin's date", fam});
  t.app.set.SET_CATEGORY = "FAM";
  // The file has to agree with the settings in memory. A change made in the file alone takes
  // effect through the Selection screen, as stage 3 shows, so a blank category there would count
  // as a change at the first visit.
  ASSERT_TRUE(t.app.setup_file.write(t.app.set));
  t.app.DATE_VIEW_MODE = DATE_VIEW_SELECTED_DATES;
  int stage = 0;
  t.term.on_idle = [&](HeadlessTerminal& term) {
    switch (stage++) {
      case 0:
        add_date(t.app, {"0303", "", "Other's date", other});  // written behind the list's back
        term.push_key(key::F9);
        break;
      case 1:  // the Selection screen, left as it was
        term.push_key(key::ShiftEsc);
        break;
      case 2:
        EXPECT_EQ(date_rows(term, 14), (std::vector<std::string>{line("02/02---", "Kin's date", 'Y')}));
        term.push_key(key::F9);
        break;
      case 3: {  // the selection is made all names meanwhile
        SettingsRecord all = t.app.set;
        // A copy is blanked and written, and app.set is left alone, so the list can learn of the
        // new category only from the setup file.
        all.SET_CATEGORY.clear();
        ASSERT_TRUE(t.app.setup_file.write(all));
        term.push_key(key::ShiftEsc);
        break;
      }
      case 4:
        // With a blank category both names qualify. The second date was not on file when the list
        // was first collected, so its line shows that the file has been read again.
        EXPECT_EQ(date_rows(term, 14), (std::vector<std::string>{line("02/02---", "Kin's date", 'Y'),
                                                                 line("03/03---", "Other's date", 'Y')}));
        term.push_key(key::Esc);
        break;
      default:
        break;
    }
  };
  t.call(SHOW_DTE);
  // Each of the two F9 keys leads to a Selection screen and back, which with the first list makes
  // five waits for a key.
  EXPECT_EQ(stage, 5);
}

TEST(FilteredList, AnEmptySelectionClosesAtOnceWithTheRefusal) {
  TestApp t;
  add_date(t.app, {"0101", "", "Untied"});
  t.app.DATE_VIEW_MODE = DATE_VIEW_SELECTED_NOTES;
  // No keys are supplied, so the call has to return by itself. The list finds nothing to show and
  // turns to adding, which this view refuses, and the refusal closes the list.
  t.call(SHOW_DTE);
  EXPECT_EQ(t.app.STATUS_MESSAGE.clipped(), "No \"Adds\" under VIEWS");
}

TEST(FilteredList, EscStopsCollectingTheSelection) {
  TestApp t;
  const std::int32_t a = add_name(t.app, {.last = "A"});
  for (int i = 1; i <= 20; ++i) add_date(t.app, {"0101", "", "Tied", a});
  t.app.DATE_VIEW_MODE = DATE_VIEW_SELECTED_DATES;
  // Esc interrupts the collecting and Y answers the question that follows. They are queued before
  // the call because the keys are looked at while records are gathered, before any on_idle could
  // supply them.
  t.term.push_keys({key::Esc, 'Y'});  // waiting while the list is collected
  t.call(SHOW_DTE);
  // Both keys were taken, and none is left to act on a later screen.
  EXPECT_EQ(t.term.pending(), 0u);
}

}  // namespace
}  // namespace rostella
