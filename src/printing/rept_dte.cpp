// REPT_DTE: the date report ("daTes only") or the note report ("nOtes only") for the selection's
// months and year, in month and day order, each entry with its description, the name it is tied
// to, its age and its note text; pages of 53 lines with a header and a footer.
#include <string>

#include "data/day_serial.hpp"
#include "printing/printing.hpp"
#include "procedures/catalogue.hpp"
#include "rules/line_group.hpp"
#include "screen/stop_dialog.hpp"
#include "system/output_job.hpp"

namespace rostella {
namespace {

constexpr int kPageLength = 53;

// What the report keeps while it runs.
struct Report {
  Text<1> kind;      // "D" dates, "N" notes
  Text<2> from, to;  // the month range, "01".."12"
  int to_month = 12;
  int year = 0;  // the year wanted (two digits), or any year when the selection has none
  bool any_year = true;
  bool final_stretch = true;  // false while a range over the year end is still before January
  bool tied = false;          // one name chosen with F5 Date Name
  std::string label, text;    // the header's "Tied to:" / "Category:" line
  std::string tied_name;
  std::string associated;  // the entry's name column
};

LineGroup header(App& app, const Report& r) {
  LineBuilder b;
  b.at(2, long_date(app.today()), 11).at(20, r.kind == "D" ? "DATES" : "NOTES");
  b.at(35, centred(app.set.SET_TITLE.view(), 30), 30)
      .at(72, "Page")
      .pad_to(76)
      .number(app.REPORT_PAGE, 3)
      .eol();
  b.at(2, r.label, 9)
      .at(12, r.text, 30)
      .at(46, "Months:")
      .at(54, r.from.view())
      .at(57, "thru")
      .at(62, r.to.view());
  b.at(67, "Year:").at(73, r.any_year ? "All" : app.set.SET_FROM_YEAR.str(), 3).eol().lf();
  b.at(2, "MO/DAY").at(11, "Event").at(47, "Associated Name").eol().lf();
  b.cr().cr();
  return b.build();
}

LineGroup footer() {
  return LineBuilder().eol().ff().cr().cr().build();
}

bool read_next(App& app) {
  if (app.dates_file.next(app.dat)) return true;
  stop_if_failed(app.screen, app.dates_file);
  return false;
}

void position(App& app, const Report& r, const Text<2>& month) {
  DateRecord probe;
  probe.DAT_KIND = r.kind;
  probe.DAT_MONTH = month;
  probe.DAT_DAY = "00";
  app.dates_file.set_position(DateKey::Date, probe);
}

// The next entry of the report in the date buffer, its name column in r.associated; false when
// there is none.
bool find_next(App& app, Report& r) {
  for (;;) {
    if (!read_next(app) || app.dat.DAT_KIND != r.kind ||
        (r.final_stretch && two_digit_value(app.dat.DAT_MONTH) > r.to_month)) {
      if (r.final_stretch) return false;
      // A range over the year end: January up to the final month belongs to the next year.
      r.final_stretch = true;
      r.year = r.year == 99 ? 0 : r.year + 1;
      position(app, r, Text<2>("01"));
      continue;
    }
    const DateRecord& d = app.dat;
    // A year given: the entries of that year only; a yearly entry is of no year, not of 00.
    if (!r.any_year && (d.DAT_YEAR.blank() || two_digit_value(d.DAT_YEAR) != r.year)) continue;
    if (r.tied) {
      if (d.DAT_NAMEPTR != app.STOP_NAME_PTR) continue;
      r.associated = r.tied_name;
    } else if (d.DAT_NAMEPTR == 0) {
      if (!app.set.SET_CATEGORY.blank()) continue;
      r.associated = "*Date only*";
    } else {
      GET_NAME(app, d.DAT_NAMEPTR);  // the names file only: the entry stays in the date buffer
      if (app.names_file.error_code() == 0) {
        if (!INCL_CAT(app)) continue;
        r.associated = app.NAME_LINE.str();
      } else {
        if (!app.set.SET_CATEGORY.blank()) continue;
        r.associated = "*Name Deleted*";
      }
    }
    return true;
  }
}

void print_entry(App& app, OutputJob& job, const Report& r) {
  const DateRecord& d = app.dat;
  const bool has_year = !d.DAT_YEAR.blank();
  if (has_year)
    AGE_CALC(app);
  else
    app.AGE_TEXT.clear();
  LineBuilder b;
  b.at(2, d.DAT_MONTH.view())
      .text("/")
      .text(d.DAT_DAY.view())
      .text(has_year ? "/" : " ")
      .field(d.DAT_YEAR.view(), 2);
  b.at(11, d.DAT_LINE1.str() + d.DAT_LINE2.str(), 31).at(47, r.associated, 33).eol();
  b.at(2, app.AGE_TEXT.view(), 14).at(17, d.DAT_NOTES[0].view(), 63).eol().cr();
  job.print(b.build());

  // The note's further lines (the first is on the entry's line).
  for (int i = 1, n = note_lines(d); i < n; ++i)
    job.print(LineBuilder()
                  .blanks(16)
                  .field(d.DAT_NOTES[static_cast<std::size_t>(i)].view(), 63)
                  .eol()
                  .cr()
                  .build());
  job.print(LineBuilder().eol().cr().build());  // the separator
}

}  // namespace

void REPT_DTE(App& app) {
  const SettingsRecord& s = app.set;
  Report r;
  r.any_year = s.SET_FROM_YEAR.blank();
  r.year = r.any_year ? 0 : std::max(0, two_digit_value(s.SET_FROM_YEAR));
  r.from = two_digits(s.SET_FROM_MONTH);
  r.to = two_digits(s.SET_TO_MONTH);
  r.to_month = s.SET_TO_MONTH;
  r.final_stretch = !(s.SET_TO_MONTH < s.SET_FROM_MONTH);
  r.kind = app.NAME_LIST_MODE == NAME_LIST_DATES_REPORT ? "D" : "N";
  app.LAYOUT_CODE = LAYOUT_SCREEN;

  r.tied = app.RANGE_STATE == RANGE_STOP;
  if (r.tied) {
    GET_NAME(app, app.STOP_NAME_PTR);
    r.tied_name = app.NAME_LINE.str();
    r.label = "Tied to:";
    r.text = r.tied_name;
  } else if (!s.SET_CATEGORY.blank()) {
    r.label = "Category:";
    r.text = CAT_LKUP(app);
  }

  position(app, r, r.from);
  bool found = find_next(app, r);
  OutputJob job(app);
  if (!job.open({.page_length = kPageLength,
                 .header = [&r](App& a) { return header(a, r); },
                 .footer = [](App&) { return footer(); }}))
    return;
  while (found) {
    if (job.quit_requested()) break;
    print_entry(app, job, r);
    found = find_next(app, r);
  }
  job.close();
}

}  // namespace rostella
