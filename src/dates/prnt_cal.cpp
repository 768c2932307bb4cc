// PRNT_CAL: wall-calendar pages, one page (one output job) per month of the selection's month
// range, each a grid of seven day columns and a row per week, every day cell holding its day
// number and the description lines of that day's dates.
#include <string>

#include "data/day_serial.hpp"
#include "procedures/catalogue.hpp"
#include "rules/calendar_page.hpp"
#include "rules/line_group.hpp"
#include "rules/printer_codes.hpp"
#include "screen/stop_dialog.hpp"
#include "system/output_job.hpp"

namespace rostella {
namespace {

using namespace calendar_page;

// One month's page being printed.
struct Page {
  int month = 0;
  int year = 0;
  int lines = 0;  // lines of a week row
};

// A storage error ends the dates of the week, but never silently.
bool read_next(App& app) {
  if (app.dates_file.next(app.dat)) return true;
  stop_if_failed(app.screen, app.dates_file);
  return false;
}

// The next date of the week up to last_day that belongs on this calendar, in the date buffer.
bool next_candidate(App& app, const Page& page, int last_day) {
  const int this_year = app.current_year();
  while (read_next(app)) {
    const DateRecord& d = app.dat;
    const int day = two_digit_value(d.DAT_DAY);
    if (d.DAT_KIND != "D" || two_digit_value(d.DAT_MONTH) != page.month || day > last_day) return false;
    // An event of a later year (up to five years on) has not happened yet in the printed year;
    // an earlier year is an anniversary.
    if (!d.DAT_YEAR.blank()) {
      const int year = full_year(d.DAT_YEAR, this_year);
      const std::int32_t ahead = day_serial(year, page.month, day) - day_serial(page.year, page.month, day);
      if (ahead >= 1 && ahead <= 1824) continue;
    }
    if (app.RANGE_STATE == RANGE_STOP) {
      if (d.DAT_NAMEPTR != app.STOP_NAME_PTR) continue;
    } else if (!app.set.SET_CATEGORY.blank()) {
      if (d.DAT_NAMEPTR == 0) continue;
      if (!app.names_file.get(d.DAT_NAMEPTR, app.nam) || !INCL_CAT(app)) continue;
    }
    return true;
  }
  return false;
}

// Writes the dates of the days `day` .. the week's Saturday into their cells of the week row.
void place_dates(App& app, const Page& page, WeekRow& week, int day, int start_column) {
  const int last_day = day + 7 - start_column;
  DateRecord probe;
  probe.DAT_KIND = "D";
  probe.DAT_MONTH = two_digits(page.month);
  probe.DAT_DAY = two_digits(day);
  app.dates_file.set_position(DateKey::Date, probe);
  Text<2> previous_day("00");
  int column = 0, line = 4;
  while (next_candidate(app, page, last_day)) {
    const DateRecord& d = app.dat;
    if (d.DAT_DAY != previous_day) {
      column = two_digit_value(d.DAT_DAY) + 7 - last_day;
      line = 4;
    }
    const bool two_lines = !d.DAT_LINE2.blank();
    if ((line > page.lines - 1 && two_lines) || line > page.lines) {
      week.put(3, column, 4, " (More...)");
    } else {
      week.put(line++, column, 3, d.DAT_LINE1.view());
      if (two_lines) week.put(line++, column, 4, d.DAT_LINE2.view());
    }
    previous_day = d.DAT_DAY;
  }
}

void print_row(OutputJob& job, const WeekRow& row) {
  for (int i = 1; i <= row.lines(); ++i) job.print(LineBuilder().at(4, row.printed(i)).eol().build());
}

// Ends a month's page. Every month is an output of its own, but the months before the last keep
// the device open for the next: on a file, opening it again would empty it and leave only the
// last month; on a printer, the months go as one job.
void end_page(OutputJob& job, bool last) {
  job.control("\f");
  job.send_codes(PrinterOccasion::CalendarEnd);
  if (last)
    job.close();
  else
    job.close_keeping_device();
}

// Prints one month; false when the user stopped the print (or the device could not be opened).
bool print_month(App& app, const Page& page, bool last, const std::string& label, const std::string& value,
                 const std::string& title) {
  const FrameChars& frame = frame_for(app.set.SET_PRINTER_TYPE);
  const int days = days_in_month(page.year, page.month);
  int start_column = weekday(day_serial(page.year, page.month, 1)) + 1;

  OutputJob job(app);
  if (!job.open()) return false;
  if (app.set.SET_PRINTER_TYPE == kPrinterLaserJet) job.control("\n\n\r");  // top margin
  job.print(LineBuilder().at(33, month_heading(page.month, page.year)).eol().build());
  job.control("\n\r");
  job.print(LineBuilder().at(4, label, 9).at(14, value, 30).at(50, title, 30).eol().build());
  job.send_codes(PrinterOccasion::CalendarStart);

  WeekRow names(2, frame, Border::Top);
  for (int c = 1; c <= 7; ++c)
    names.put(2, c, 4, "  " + std::string(DAY_NAMES[static_cast<std::size_t>(c - 1)]));
  print_row(job, names);

  int day = 1;
  while (day <= days) {
    if (job.quit_requested()) {
      end_page(job, true);
      return false;
    }
    WeekRow week(page.lines, frame, Border::Between);
    place_dates(app, page, week, day, start_column);
    for (int c = start_column; c <= 7 && day <= days; ++c) week.put(2, c, 15, std::to_string(day++));
    start_column = 1;
    print_row(job, week);
  }
  job.print(LineBuilder().at(4, bottom_line(frame)).eol().build());
  end_page(job, last);
  return true;
}

}  // namespace

void PRNT_CAL(App& app) {
  const SettingsRecord& s = app.set;
  const int from = s.SET_FROM_MONTH, to = s.SET_TO_MONTH;
  if (from < 1 || from > 12 || to < 1 || to > 12) return;  // the selection screen never stores these
  bool last_pass = !(to < from);  // a range over the year end runs into the next year first

  const std::string title = centred(s.SET_TITLE.view(), 30);
  std::string label, value;
  if (app.RANGE_STATE == RANGE_STOP) {
    label = "Tied to:";
    app.LAYOUT_CODE = LAYOUT_SCREEN;
    GET_NAME(app, app.STOP_NAME_PTR);
    value = app.NAME_LINE.view().substr(0, 30);
  } else if (!s.SET_CATEGORY.blank()) {
    label = "Category:";
    value = CAT_LKUP(app);
  }

  Page page;
  page.month = from;
  // A two-digit year is read in the program's window (in 2026 "95" is 1995, "05" is 2005).
  page.year = s.SET_FROM_YEAR.blank() ? 0 : full_year(s.SET_FROM_YEAR, app.current_year());
  if (page.year == 0) page.year = app.current_year();
  page.lines = week_lines(s.SET_PRINTER_TYPE);
  for (;;) {
    const bool last = last_pass && page.month >= to;
    if (!print_month(app, page, last, label, value, title) || last) return;
    if (++page.month > 12) {
      page.month = 1;
      ++page.year;
      last_pass = true;
    }
  }
}

}  // namespace rostella
