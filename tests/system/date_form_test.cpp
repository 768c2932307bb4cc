// The date and note form through the headless terminal: the tie line, the month and day
// defaults and checks, the weekday and age of a two-digit year, a note's date and time, the
// delete confirmation, and the keys that act on the tied name.
#include <gtest/gtest.h>

#include <string>

#include "dates_support.hpp"
#include "names_support.hpp"
#include "procedures/catalogue.hpp"
#include "support/file_bytes.hpp"
#include "support/test_app.hpp"

namespace rostella {
namespace {

using testing::add_date;
using testing::add_name;
using testing::Dated;
using testing::find_on_screen;
using testing::TestApp;

// Drives UPDT_DTE from the state its callers leave behind: ACTION says add, change or delete,
// DATE_VIEW_MODE which kind of record, and app.dat holds the record itself. Keys pushed beforehand
// are used first; when they run out on_idle checks the screen and pushes the next ones, with a
// stage counter where a test has several steps. The outcome comes back in ACTION, which is
// ACTION_DONE after a save or delete and keeps its old value when the form is quit or refuses to
// open.
bool on_screen(const HeadlessTerminal& term, std::string_view text) {
  return find_on_screen(term, text).has_value();
}

TEST(DateForm, AddingAnUntiedDateChecksMonthDayAndDescription) {
  TestApp t;  // 23 December 2026
  t.app.DATE_VIEW_MODE = DATE_VIEW_ALL;
  // An add starts from a cleared record, since the form takes its defaults from whatever app.dat
  // holds.
  DatesFile::clear(t.app.dat);
  t.app.ACTION = ACTION_ADD;
  int stage = 0;
  t.term.push_key(key::Enter);  // month "00": today's month
  t.term.on_idle = [&](HeadlessTerminal& term) {
    switch (stage++) {
      case 0:
        EXPECT_TRUE(on_screen(term, "Date for: *Date Only*"));
        EXPECT_TRUE(on_screen(term, "Month: 12"));
        EXPECT_TRUE(on_screen(term, "Last Changed:  DEC 23,2026"));
        term.push_keys({key::Up, '1', '3'});  // back to the month: 13 is refused
        break;
      case 1:
        // beeps() is a running total: 1 for month 13, 2 after the F2 without a tied name, 3 after
        // the save without a description.
        EXPECT_EQ(term.beeps(), 1);
        EXPECT_TRUE(on_screen(term, "Month: 13"));
        // The refusal leaves the cursor in the month, so six digits fill month, day and year. The
        // Y goes to the field after the year, not into the description, which is still empty at
        // the save below.
        term.push_keys({'0', '7', '0', '4', '2', '7', 'Y'});  // 07/04/27
        break;
      case 2:
        EXPECT_TRUE(on_screen(term, "(Sunday)")) << term.dump();  // July 4, 2027, not 1927
        // Six whole months from 23 December 2026 reach 23 June 2027; the 11 days left to July 4
        // are not shown as a month.
        EXPECT_TRUE(on_screen(term, "To go: 6 MOS"));
        term.push_key(key::F2);  // not tied: a beep, nothing else
        break;
      case 3:
        EXPECT_EQ(term.beeps(), 2);
        term.push_key(key::ShiftEnter);  // no description
        break;
      case 4:
        EXPECT_EQ(term.beeps(), 3);
        EXPECT_TRUE(on_screen(term, "Description Required"));
        // The refused save has put the cursor on the description, so the text can be typed without
        // moving there first.
        term.push_text("Parade");
        term.push_key(key::ShiftEnter);
        break;
      default:
        break;
    }
  };
  t.call(UPDT_DTE);
  EXPECT_EQ(t.app.ACTION, ACTION_DONE);
  DateRecord d;
  t.app.dates_file.set_before_first(DateKey::Date);
  ASSERT_TRUE(t.app.dates_file.next(d));
  EXPECT_EQ(d.DAT_MONTH.str() + d.DAT_DAY.str() + d.DAT_YEAR.str(), "070427");
  EXPECT_EQ(d.DAT_LINE1.clipped(), "Parade");
  EXPECT_EQ(d.DAT_NAMEPTR, 0);
  // A date keeps no time of day, unlike the note saved in a later test; its day of change is still
  // taken from the clock.
  EXPECT_EQ(d.DAT_TIME, 0);
  EXPECT_EQ(d.DAT_CHANGED, day_serial(2026, 12, 23));
}

TEST(DateForm, AYearlyDateHasNoAgeAndTheWeekdayOfThisYear) {
  TestApp t;
  add_date(t.app, {"0101", "", "New Year"});
  ASSERT_TRUE(t.app.dates_file.get(t.app.dates_file.record_number(), t.app.dat));
  t.app.ACTION = ACTION_CHANGE;
  t.term.on_idle = [&](HeadlessTerminal& term) {
    // With no year stored, the weekday comes from the clock's year, 2026, even though the next
    // January 1 after 23 December is the Friday of 2027.
    EXPECT_TRUE(on_screen(term, "(Thursday)"));  // January 1, 2026
    EXPECT_FALSE(on_screen(term, "Age:"));
    EXPECT_FALSE(on_screen(term, "To go:"));
    term.push_key(key::ShiftEsc);
    // Clearing the handler makes it run once. It is the last statement because it may destroy the
    // lambda that is running, and no capture may be touched after that.
    term.on_idle = nullptr;
  };
  t.call(UPDT_DTE);
  EXPECT_EQ(t.app.ACTION, ACTION_CHANGE);
}

TEST(DateForm, ANoteOfANameIsDatedAndTimedWhenSaved) {
  TestApp t;
  const std::int32_t who = add_name(t.app, {.first = "Ann", .last = "Lee"});
  // In the name's note view a new record is tied to the name in app.nam, so that record has to be
  // loaded before the form opens.
  ASSERT_TRUE(t.app.names_file.get(who, t.app.nam));
  t.app.DATE_VIEW_MODE = DATE_VIEW_NAME_NOTES;
  DatesFile::clear(t.app.dat);
  t.app.ACTION = ACTION_ADD;
  t.term.push_text("Called");  // the cursor starts on the description
  t.term.push_key(key::ShiftEnter);
  t.call(UPDT_DTE);
  ASSERT_EQ(t.app.ACTION, ACTION_DONE);
  DateRecord n;
  ASSERT_TRUE(t.app.dates_file.get(t.app.dates_file.record_number(), n));
  EXPECT_EQ(n.DAT_KIND, "N");
  EXPECT_EQ(n.DAT_NAMEPTR, who);
  EXPECT_EQ(n.DAT_MONTH.str() + n.DAT_DAY.str() + n.DAT_YEAR.str(), "122326");
  EXPECT_EQ(n.DAT_MASSDEL, "N");
  EXPECT_EQ(n.DAT_LINE1.clipped(), "Called");
  // Times are hundredths of a second since midnight: an hour is 360000, so the test clock's 10:00
  // is 3600000.
  EXPECT_EQ(n.DAT_TIME, 10 * 360000);

  // Changed later: the time shown is the saved one, and saving stores the new time.
  t.clock.set({2026, 12, 23, 15 * 360000 + 30 * 6000});
  // The saved note goes back into app.dat with its old time, while the clock now stands at 15:30.
  // The form must show the first and store the second, 5580000.
  t.app.dat = n;
  t.app.ACTION = ACTION_CHANGE;
  t.term.on_idle = [&](HeadlessTerminal& term) {
    EXPECT_TRUE(on_screen(term, "Last Changed:  DEC 23,2026  10:00AM"));
    EXPECT_TRUE(on_screen(term, "Note for: Lee, Ann"));
    EXPECT_FALSE(on_screen(term, "<-- 1st Line -->"));
    term.push_key(key::ShiftEnter);
    term.on_idle = nullptr;
  };
  t.call(UPDT_DTE);
  ASSERT_TRUE(t.app.dates_file.get(t.app.dates_file.record_number(), n));
  EXPECT_EQ(n.DAT_TIME, 15 * 360000 + 30 * 6000);
}

TEST(DateForm, TheNameKeysRefuseADateWhoseNameHasGone) {
  TestApp t;
  // No name was added, so record 4711 cannot be found; the date still opens, with a placeholder on
  // its tie line.
  add_date(t.app, {"0505", "80", "Birthday", 4711});
  ASSERT_TRUE(t.app.dates_file.get(t.app.dates_file.record_number(), t.app.dat));
  t.app.ACTION = ACTION_CHANGE;
  int stage = 0;
  t.term.on_idle = [&](HeadlessTerminal& term) {
    if (stage++ == 0) {
      EXPECT_TRUE(on_screen(term, "Date for: *Rec Deleted*"));
      term.push_key(key::F10);
    } else if (stage == 2) {
      // F10 has been refused with a beep and a message, and the form is still open to take
      // Shift-Esc.
      EXPECT_EQ(term.beeps(), 1);
      EXPECT_TRUE(on_screen(term, "Name not found"));
      term.push_key(key::ShiftEsc);
    }
  };
  t.call(UPDT_DTE);
  EXPECT_EQ(t.app.ACTION, ACTION_CHANGE);
}

TEST(DateForm, DeleteAsksForEnterAndBeepsAtAnyOtherKey) {
  TestApp t;
  add_date(t.app, {"0505", "80", "Birthday"});
  ASSERT_TRUE(t.app.dates_file.get(t.app.dates_file.record_number(), t.app.dat));
  t.app.ACTION = ACTION_DELETE;
  int stage = 0;
  t.term.on_idle = [&](HeadlessTerminal& term) {
    if (stage++ == 0) {
      term.push_key('x');
    } else if (stage == 2) {
      EXPECT_TRUE(on_screen(term, "Press Enter to Delete"));
      EXPECT_EQ(term.beeps(), 1);
      // The wrong key has deleted nothing: the record stays until Enter is pressed.
      EXPECT_EQ(t.app.dates_file.count(), 1);
      term.push_key(key::Enter);
    }
  };
  t.call(UPDT_DTE);
  EXPECT_EQ(t.app.ACTION, ACTION_DONE);
  EXPECT_EQ(t.app.dates_file.count(), 0);
}

TEST(DateForm, AChangeToADateChangedElsewhereIsRefusedAndTheFormStays) {
  TestApp t;
  const std::int32_t recno = add_date(t.app, {"0505", "80", "Birthday"});
  // app.dat is now the form's own copy of the record, and the save is judged against the state in
  // which it was read.
  ASSERT_TRUE(t.app.dates_file.get(recno, t.app.dat));
  t.app.ACTION = ACTION_CHANGE;
  int stage = 0;
  t.term.on_idle = [&](HeadlessTerminal& term) {
    switch (stage++) {
      case 0: {
        // Another writer changes the record while the form is open.
        DateRecord other;
        // An ASSERT inside the lambda returns from the lambda alone; the test around it goes on.
        ASSERT_TRUE(t.app.dates_file.get(recno, other));
        other.DAT_LINE1 = "Changed there";
        ASSERT_TRUE(t.app.dates_file.put(other));
        term.push_key(key::ShiftEnter);
        break;
      }
      case 1:
        // Said on the message line, and the form shows the date as it now is.
        EXPECT_TRUE(on_screen(term, "Record changed elsewhere")) << term.dump();
        EXPECT_TRUE(on_screen(term, "Changed there")) << term.dump();
        // This Enter answers the message. The form then shows its usual prompt again, which stage
        // 2 checks.
        term.push_key(key::Enter);  // on with the form
        break;
      case 2:
        EXPECT_TRUE(on_screen(term, "Record will be Changed"));
        term.push_key(key::ShiftEsc);
        break;
      default:
        break;
    }
  };
  t.call(UPDT_DTE);
  EXPECT_EQ(stage, 3);
  EXPECT_EQ(t.app.ACTION, ACTION_CHANGE);
  DateRecord stored;
  ASSERT_TRUE(t.app.dates_file.get(recno, stored));
  // The other writer's text survives, as the refused save wrote nothing over it.
  EXPECT_EQ(stored.DAT_LINE1.clipped(), "Changed there");
}

TEST(DateForm, F2PrintsTheTiedNamesEnvelope) {
  TestApp t;
  // A device that is a plain file name is written in the test's data directory, where the result
  // is read back below.
  t.app.set.SET_DEVICE = "ENV.PRN";
  const std::int32_t who = add_name(t.app, {.first = "Ann",
                                            .last = "Lee",
                                            .addr1 = "12 Elm Street",
                                            .city = "Springfield",
                                            .state = "IL",
                                            .zip = "62701"});
  add_name(t.app, {.first = "Bob", .last = "Other", .addr1 = "1 Wrong Way"});  // the last name read
  // The tie points at Ann although Bob was added after her, so F2 has to look the name up by the
  // date's own pointer. An envelope made from the name left in memory would carry Bob's address.
  add_date(t.app, {"0505", "80", "Birthday", who});
  ASSERT_TRUE(t.app.dates_file.get(t.app.dates_file.record_number(), t.app.dat));
  t.app.ACTION = ACTION_CHANGE;
  t.term.push_key(key::F2);
  // After the envelope (a key waiting meanwhile would be taken by its Esc poll).
  t.term.on_idle = [](HeadlessTerminal& term) {
    term.push_key(key::ShiftEsc);
    term.on_idle = nullptr;
  };
  t.call(UPDT_DTE);
  const std::string printed = testing::file_bytes(t.dir.path() / "ENV.PRN");
  EXPECT_NE(printed.find("Ann Lee"), std::string::npos) << printed;
  EXPECT_NE(printed.find("12 Elm Street"), std::string::npos);
  EXPECT_EQ(printed.find("Wrong Way"), std::string::npos);
  EXPECT_EQ(t.term.beeps(), 0);
}

TEST(DateForm, NoAddsFromTheSelectionLists) {
  TestApp t;
  t.app.DATE_VIEW_MODE = DATE_VIEW_SELECTED_NOTES;
  t.app.ACTION = ACTION_ADD;
  // No key is queued and no on_idle is set: the form has to refuse before it waits for input,
  // leaving ACTION as it was and its reason in STATUS_MESSAGE.
  t.call(UPDT_DTE);
  EXPECT_EQ(t.app.ACTION, ACTION_ADD);
  EXPECT_EQ(t.app.STATUS_MESSAGE.clipped(), "No \"Adds\" under VIEWS");
  EXPECT_EQ(t.term.beeps(), 1);
}

}  // namespace
}  // namespace rostella
