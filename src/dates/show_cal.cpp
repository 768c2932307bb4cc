// SHOW_CAL: one month as a calendar grid, the days with dates marked (blinking) and today in its
// own colour; Down/Enter and Up step the month, Right and Left the year, F5 lists the month's
// dates for editing.
#include <bitset>
#include <cstdio>
#include <string>

#include "procedures/catalogue.hpp"
#include "rules/calendar_grid.hpp"
#include "screen/form.hpp"
#include "screen/stop_dialog.hpp"
#include "system/colours.hpp"

namespace rostella {
namespace {

Attr attr_of(CalLayer layer) {
  switch (layer) {
    case CalLayer::Event:
      return kCalendarEventAttr;
    case CalLayer::Today:
      return kCalendarTodayAttr;
    case CalLayer::Ordinary:
      break;
  }
  return kCalendarDayAttr;
}

// The days of CAL_MONTH on which a date record falls, whatever its year or tie.
std::bitset<32> event_days(App& app) {
  std::bitset<32> days;
  DateRecord& d = app.dat;
  DatesFile::clear(d);
  d.DAT_KIND = "D";
  d.DAT_MONTH = app.CAL_MONTH;
  d.DAT_DAY = "00";
  app.dates_file.set_position(DateKey::Date, d);
  while (app.dates_file.next(d) && d.DAT_KIND == "D" && d.DAT_MONTH == app.CAL_MONTH) {
    const int day = two_digit_value(d.DAT_DAY);
    if (day >= 1 && day <= 31) days.set(static_cast<std::size_t>(day));
  }
  stop_if_failed(app.screen, app.dates_file);  // a failed read ends the month, but never silently
  return days;
}

void draw_month(App& app, Window& win, int year, int month, std::int32_t today) {
  app.CAL_MONTH = two_digits(month);
  app.CAL_MONTH_NAME = month_abbrev(month);
  char year_text[16];
  std::snprintf(year_text, sizeof year_text, "%4d", year);
  win.write(2, 5, app.CAL_MONTH_NAME.view());
  win.write(2, 9, Text<4>(year_text).view());
  const MonthGrid g = month_grid(year, month, event_days(app), today);
  for (int r = 0; r < 6; ++r)
    for (int c = 0; c < 7; ++c) {
      const CalCell& cell = g.cells[static_cast<std::size_t>(r)][static_cast<std::size_t>(c)];
      char text[8];
      std::snprintf(text, sizeof text, "%2d", cell.day);
      win.write(4 + r, 4 * (c + 1), cell.day == 0 ? "  " : text, attr_of(cell.layer));
    }
}

}  // namespace

void SHOW_CAL(App& app) {
  // Today is taken once, when the view opens.
  const LocalDateTime entered = app.clock.now();
  const std::int32_t today = day_serial(entered.year, entered.month, entered.day);
  int month = entered.month;
  int year = entered.year;

  Window win(app.screen, {.rows = 14, .cols = 31, .attr = kCalendarAttr, .frame = Frame::Double});
  Form f(win, "SH_CAL");
  f.text(3, 3, "Sun Mon Tue Wed Thu Fri Sat");
  f.separator(10);
  f.text(11, 3, "Esc Quit");
  f.text(11, 17, std::string(1, box::kArrowDown) + " Next Month");
  f.text(12, 3, "F1 Help");
  f.text(12, 17, std::string(1, box::kArrowUp) + " Prior Month");
  f.text(13, 3, "F5 Dates");
  f.text(13, 16, "\x1A\x1B Change Year");
  const int wait = f.confirm_stop();
  f.open();
  f.hide_cursor();

  for (;;) {
    win.write(2, 21, time_of_day(app.clock.now().hundredths));
    draw_month(app, win, year, month, today);
    f.clear_keys();
    f.take_keys({key::ShiftEsc, key::F5, key::Up});
    f.select(wait);
    const Accepted a = f.accept();
    switch (a.key) {
      case key::F5:
        app.DATE_VIEW_MODE = DATE_VIEW_MONTH;
        SHOW_DTE(app);
        break;
      case key::Esc:
      case key::ShiftEsc:
        return;
      case key::Down:
      case key::Enter:
        if (++month > 12) month = 1, ++year;
        break;
      case key::Up:
        if (--month < 1) month = 12, --year;
        break;
      case key::Left:
        --year;
        break;
      case key::Right:
        ++year;
        break;
      default:
        break;
    }
  }
}

}  // namespace rostella
