// The calendar view through the headless terminal: the month on show, the colours of today and
// of days with dates, stepping months and years, and the month's list on F5.
#include <gtest/gtest.h>

#include <string>

#include "dates_support.hpp"
#include "procedures/catalogue.hpp"
#include "support/test_app.hpp"

namespace rostella {
namespace {

using testing::add_date;
using testing::find_on_screen;
using testing::TestApp;

constexpr Attr kEvent = 0xAE, kToday = 0x24, kOrdinary = 0x2E;

// The calendar's cells on the screen, found from its weekday heading.
struct Calendar {
  const HeadlessTerminal& term;
  std::pair<int, int> heading() const {
    const auto at = find_on_screen(term, "Sun Mon Tue Wed Thu Fri Sat");
    EXPECT_TRUE(at.has_value());
    return at.value_or(std::pair<int, int>{1, 1});
  }
  // Week row r (1..6), weekday column c (1..7): its text and colour.
  std::string cell(int r, int c) const {
    return term.text(heading().first + r, heading().second - 3 + 4 * c, 2);
  }
  Attr attr(int r, int c) const { return term.attr(heading().first + r, heading().second - 3 + 4 * c); }
  std::string title() const { return term.text(heading().first - 1, heading().second + 2, 8); }
  std::string clock() const { return term.text(heading().first - 1, heading().second + 18, 7); }
};

TEST(CalendarView, ShowsTodayAndTheDaysWithDatesAndStepsMonthsAndYears) {
  TestApp t;  // Wednesday 23 December 2026, 10:00; December 2026 begins on a Tuesday
  add_date(t.app, {"1225", "", "Christmas"});
  add_date(t.app, {"1201", "30", "Old", 5});
  add_date(t.app, {"1201", "", "Twice on the 1st"});
  add_date(t.app, {"0230", "", "Never shown"});
  Calendar cal{t.term};
  int stage = 0;
  t.term.on_idle = [&](HeadlessTerminal& term) {
    switch (stage++) {
      case 0:
        EXPECT_EQ(cal.title(), "DEC 2026");
        EXPECT_EQ(cal.clock(), "10:00AM");
        EXPECT_EQ(cal.cell(1, 1), "  ");
        EXPECT_EQ(cal.attr(1, 1), kOrdinary);
        EXPECT_EQ(cal.cell(1, 3), " 1");
        EXPECT_EQ(cal.attr(1, 3), kEvent);
        EXPECT_EQ(cal.cell(4, 4), "23");
        EXPECT_EQ(cal.attr(4, 4), kToday);
        EXPECT_EQ(cal.cell(4, 6), "25");
        EXPECT_EQ(cal.attr(4, 6), kEvent);
        EXPECT_EQ(cal.attr(4, 5), kOrdinary);
        EXPECT_EQ(cal.cell(5, 5), "31");
        EXPECT_EQ(cal.cell(6, 1), "  ");
        term.push_key(key::Down);
        break;
      case 1:
        EXPECT_EQ(cal.title(), "JAN 2027");
        EXPECT_EQ(cal.cell(1, 6), " 1");  // a Friday
        term.push_key(key::Up);
        break;
      case 2:
        EXPECT_EQ(cal.title(), "DEC 2026");
        term.push_key(key::Right);
        break;
      case 3:
        // The same day in another year: ordinary; the yearly dates still mark their days.
        EXPECT_EQ(cal.title(), "DEC 2027");
        EXPECT_EQ(cal.cell(4, 5), "23");
        EXPECT_EQ(cal.attr(4, 5), kOrdinary);
        EXPECT_EQ(cal.attr(4, 7), kEvent);  // Saturday the 25th
        term.push_keys({key::Left, key::Up, key::Up, key::Up, key::Up, key::Up, key::Up, key::Up, key::Up,
                        key::Up, key::Up});
        break;
      case 4:
        // February 2026 begins on a Sunday; its 30th does not exist.
        EXPECT_EQ(cal.title(), "FEB 2026");
        EXPECT_EQ(cal.cell(1, 1), " 1");
        EXPECT_EQ(cal.cell(4, 7), "28");
        EXPECT_EQ(cal.cell(5, 2), "  ");
        term.push_key(key::Esc);
        break;
      default:
        break;
    }
  };
  t.call(SHOW_CAL);
  EXPECT_EQ(stage, 5);
}

TEST(CalendarView, F5ListsTheMonthAndTheGridShowsWhatWasAdded) {
  TestApp t;
  add_date(t.app, {"1105", "", "November"});
  Calendar cal{t.term};
  int stage = 0;
  t.term.on_idle = [&](HeadlessTerminal& term) {
    switch (stage++) {
      case 0:
        EXPECT_EQ(cal.attr(4, 4), kToday);
        term.push_key(key::F5);  // December has no dates: the form opens to add one
        break;
      case 1:
        term.push_key(key::Enter);  // today's month and day
        break;
      case 2:
        EXPECT_TRUE(find_on_screen(term, "Record will be Added"));
        term.push_keys({key::Enter, key::Enter, key::Enter});
        term.push_text("Today");
        term.push_key(key::ShiftEnter);
        break;
      case 3:
        EXPECT_TRUE(find_on_screen(term, "Dates for: DEC"));
        term.push_key(key::Esc);
        break;
      case 4:
        EXPECT_EQ(cal.cell(4, 4), "23");
        EXPECT_EQ(cal.attr(4, 4), kEvent);
        term.push_key(key::Esc);
        break;
      default:
        break;
    }
  };
  t.call(SHOW_CAL);
  EXPECT_EQ(stage, 5);
  EXPECT_EQ(t.app.dates_file.count(), 2);
}

}  // namespace
}  // namespace rostella
