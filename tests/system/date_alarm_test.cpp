// The start-up date alarm over a dates file, with a fixed clock: the window's ends, the turn of
// the year, days past the end of February, and the text on the main menu.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "dates_support.hpp"
#include "procedures/catalogue.hpp"
#include "shell/shell.hpp"
#include "support/test_app.hpp"

namespace rostella {
namespace {

using testing::add_date;
using testing::Dated;
using testing::TestApp;

// Stores dates around a fixed today and compares the whole string that ALARM_CK returns, so the
// padding counts as much as the number. The window starts with today and holds SET_ALARM_DAYS
// days, matching on month and day whatever the year. One table drives the window cases; the other
// tests overflow the three-digit count and run MENU, where on_idle checks the drawn text once the
// pushed keys are used up.
struct AlarmCase {
  const char* why;
  LocalDateTime today;
  // Today is the first of these days: 5 from Dec 30 ends on Jan 3. The loop narrows the value to
  // uint8_t, so a case must stay within 0 to 255.
  int days;
  std::vector<Dated> dates;
  const char* expected;
};

TEST(DateAlarm, Window) {
  const std::vector<AlarmCase> cases = {
      {"Dec 30 + 5 days: Dec 30 and 31, Jan 1 to 3; not Jan 4 nor Dec 29",
       {2026, 12, 30},
       5,
       {{"1229"}, {"1230"}, {"1231", "88"}, {"0101"}, {"0102"}, {"0103"}, {"0104"}},
       "Date Alarms:  5"},
      {"Dec 31 + 1 day: only Dec 31, the next year's Jan 1 is a day ahead",
       {2026, 12, 31},
       1,
       {{"0101"}, {"1231"}},
       "Date Alarms:  1"},
      {"yesterday alone is not due", {2026, 6, 15}, 7, {{"0614"}}, "               "},
      {"today's day in 1950 counts: the year is ignored",
       {2026, 6, 15},
       7,
       {{"0615", "50"}},
       "Date Alarms:  1"},
      {"two dates on one day both count", {2026, 6, 15}, 1, {{"0615"}, {"0615", "99"}}, "Date Alarms:  2"},
      {"the last day of the window counts, the day after does not",
       {2026, 6, 15},
       7,
       {{"0621"}, {"0622"}},
       "Date Alarms:  1"},
      {"02/29 of a common year is March 1, 02/30 March 2",
       {2027, 2, 28},
       2,
       {{"0229"}, {"0230"}},
       "Date Alarms:  1"},
      {"02/30 of a leap year is March 1", {2028, 2, 29}, 2, {{"0230"}}, "Date Alarms:  1"},
      {"Feb 24 of a common year + 7 days ends on March 2: March 1 and 2 count, though 02/31 is March 3",
       {2027, 2, 24},
       7,
       {{"0301"}, {"0302", "60"}, {"0303"}},
       "Date Alarms:  2"},
      {"a 02/30 (March 2) outside the window does not hide March 1 inside it",
       {2027, 2, 23},
       7,
       {{"0230"}, {"0301"}, {"0302"}},
       "Date Alarms:  1"},
      {"on March 1 of a common year 02/29 is today",
       {2027, 3, 1},
       7,
       {{"0228"}, {"0229", "88"}},
       "Date Alarms:  1"},
      {"on May 1 a 04/31 is today", {2027, 5, 1}, 1, {{"0430"}, {"0431"}, {"0501"}}, "Date Alarms:  2"},
      {"0 days: no alarm", {2026, 6, 15}, 0, {{"0615"}}, "               "},
      {"notes are not dates", {2026, 6, 15}, 7, {{"0615", "26", "Call", 0, "N"}}, "               "},
  };
  for (const AlarmCase& c : cases) {
    // A new app for each case, so that no date stored by one is counted in the next.
    TestApp t;
    t.clock.set(c.today);
    t.app.set.SET_ALARM_DAYS = static_cast<std::uint8_t>(c.days);
    for (const Dated& d : c.dates) add_date(t.app, d);
    EXPECT_EQ(ALARM_CK(t.app), c.expected) << c.why;
  }
}

TEST(DateAlarm, AboveNineHundredNinetyNineTheFieldSaysSoInItsWidth) {
  TestApp t;
  // From the default 23 December, 3 days reach to the 25th, so each 12/24 added below is due.
  t.app.set.SET_ALARM_DAYS = 3;
  ASSERT_TRUE(t.app.dates_file.begin_batch(2000));
  for (int i = 0; i < 1000; ++i) add_date(t.app, {"1224"});
  ASSERT_TRUE(t.app.dates_file.end_batch());
  // At 1000 the "s" of "Alarms" gives way to the plus sign, which keeps the text at 15 columns.
  EXPECT_EQ(ALARM_CK(t.app), "Date Alarm:999+");
  DateRecord gone;
  // remove() takes no record number: this read makes the last date added the current one. The 999
  // left are the highest count shown as a plain number.
  ASSERT_TRUE(t.app.dates_file.get(t.app.dates_file.record_number(), gone));
  ASSERT_TRUE(t.app.dates_file.remove());
  EXPECT_EQ(ALARM_CK(t.app), "Date Alarms:999");
}

TEST(DateAlarm, TheMainMenuShowsTheTextAtStartUpAndBlanksItForAnItem) {
  TestApp t;  // 23 December 2026, the alarm looking 7 days ahead
  add_date(t.app, {"1225", "", "Christmas"});
  add_date(t.app, {"1229", "70", "Birthday"});
  int stage = 0;
  t.term.on_idle = [&](HeadlessTerminal& term) {
    // The increment happens even when this comparison fails, so the second idle call finds stage
    // at 2 in the else branch.
    if (stage++ == 0) {
      EXPECT_EQ(term.text(6, 32, 15), "Date Alarms:  2");
      term.push_keys({key::Enter, key::Esc});  // the name list, and back
    } else if (stage == 2) {
      EXPECT_EQ(term.text(6, 32, 15), std::string(15, ' '));
      term.push_keys({key::ShiftEsc, 'Y'});
    }
  };
  t.call(MENU);
  EXPECT_EQ(stage, 2);
}

}  // namespace
}  // namespace rostella
