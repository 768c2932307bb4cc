// MASS_DTE: the "Add Dates" window. Adds a series of dates in one run from a pattern (a day of
// the month, a weekday with its repetition, or every day of a span within one year), all with
// one description, year, mass-delete flag and note, tied to the name chosen with the Utilities
// window's F5 or to none.
#include <array>
#include <string>

#include "dates/dates.hpp"
#include "procedures/catalogue.hpp"
#include "rules/date_series.hpp"
#include "screen/form.hpp"
#include "screen/stop_dialog.hpp"
#include "screen/update_protocol.hpp"
#include "system/bulk_run.hpp"
#include "system/colours.hpp"

namespace rostella {
namespace {

// Field numbers, in cursor order.
enum Field : int {
  kStart = 1,
  kStartMonth,
  kStartDay,
  kEndMonth,
  kEndDay,
  kDayOfMonth,
  kDayOfWeek,
  kRepetition,
  kDesc,
  kYear,
  kMassDel,
  kNotes,
  kLast,
};

constexpr int kMessageRow = 2;
constexpr int kMessageCol = 36;
constexpr int kMessageWidth = 30;

// A small number typed into an entry that shows 0 as a blank: blank is 0, digits (blanks
// around them) their value, anything else -1.
int typed_number(std::string_view t) {
  while (!t.empty() && t.front() == ' ') t.remove_prefix(1);
  while (!t.empty() && t.back() == ' ') t.remove_suffix(1);
  int v = 0;
  for (char c : t) {
    if (c < '0' || c > '9') return -1;
    v = v * 10 + (c - '0');
  }
  return v;
}

class MassDateHandler final : public FormHandler {
 public:
  MassDateHandler(App& app, Form& form, DatePattern& p, Text<2>& day_of_month, Text<1>& day_of_week,
                  Text<1>& repetition, Text<31>& desc, std::array<Text<63>, 2>& notes)
      : app_(app),
        form_(form),
        p_(p),
        day_of_month_(day_of_month),
        day_of_week_(day_of_week),
        repetition_(repetition),
        desc_(desc),
        notes_(notes) {}

  Check check(int field, KeyCode) override {
    switch (field) {
      case kStartMonth:
        return two_digits_of(p_.start_month, PatternField::StartMonth);
      case kStartDay:
        return two_digits_of(p_.start_day, PatternField::StartDay);
      case kEndMonth:
        return two_digits_of(p_.end_month, PatternField::EndMonth);
      case kEndDay:
        return two_digits_of(p_.end_day, PatternField::EndDay);
      case kDayOfMonth:
        if (!number_of(day_of_month_.view(), p_.day_of_month)) return Check::fail();
        return of(PatternField::DayOfMonth);
      case kDayOfWeek: {
        if (!number_of(day_of_week_.view(), p_.day_of_week)) return Check::fail();
        const Check c = of(PatternField::DayOfWeek);
        // Every day needs no repetition.
        if (!c.failed() && p_.day_of_week == kEveryDay) return Check::go(kDesc);
        return c;
      }
      case kRepetition:
        if (!number_of(repetition_.view(), p_.repetition)) return Check::fail();
        return of(PatternField::Repetition);
      case kDesc:
        split_description();
        return app_.dat.DAT_LINE1.blank() && app_.dat.DAT_LINE2.blank() ? Check::fail() : Check::pass();
      case kYear:
        if (app_.dat.DAT_YEAR.blank()) return Check::pass();
        zero_fill(app_.dat.DAT_YEAR);
        form_.display_fields(kYear);
        return two_digit_value(app_.dat.DAT_YEAR) >= 0 ? Check::pass() : Check::fail();
      default:
        return Check::pass();
    }
  }

  SaveResult save() override {
    split_description();
    for (std::size_t i = 0; i < notes_.size(); ++i) app_.dat.DAT_NOTES[i] = notes_[i];
    show_message("Working...");
    add_series();
    return SaveResult::Close;
  }

 private:
  Check of(PatternField field) {
    const PatternCheck c = check_pattern(field, p_);
    return c.ok ? Check::pass() : Check::fail(std::string(c.message));
  }

  Check two_digits_of(Text<2>& t, PatternField field) {
    if (!t.blank()) {
      zero_fill(t);
      form_.display_fields(kStartMonth, kEndDay);
    }
    return of(field);
  }

  static bool number_of(std::string_view t, std::uint8_t& v) {
    const int n = typed_number(t);
    if (n < 0) return false;
    v = static_cast<std::uint8_t>(n);
    return true;
  }

  void split_description() {
    app_.dat.DAT_LINE1 = desc_.sub(1, 16);
    app_.dat.DAT_LINE2 = desc_.sub(17, 15);
  }

  void show_message(std::string_view text) {
    form_.window().write(kMessageRow, kMessageCol, centred(text, kMessageWidth));
    app_.screen.present();
  }

  // The run: every day of the span looked at in turn, Esc asked about on each, the dates of the
  // series added through one bulk run. The count is what the file has committed: a failed add
  // or commit stops the run and shows the file's own error, and writes it took with it are not
  // counted.
  void add_series() {
    DateRecord& d = app_.dat;
    const int year = series_year(d.DAT_YEAR, p_, app_.current_year());
    BulkRun run(app_, "Add dates");
    DateSeries series(p_, year);
    YearMonthDay day;
    while (!series.done()) {
      if (run.stop_asked()) break;
      if (!series.next_day(day)) continue;
      d.DAT_MONTH = two_digits(day.month);
      d.DAT_DAY = two_digits(day.day);
      if (!run.add(d)) break;
      show_message("Working... " + std::to_string(run.written()));
    }
    run.finish();
    if (run.failed()) stop_dialog(app_.screen, run.error_message());
    app_.STATUS_MESSAGE = "Added " + std::to_string(run.done()) + " date record(s)";
  }

  App& app_;
  Form& form_;
  DatePattern& p_;
  Text<2>& day_of_month_;
  Text<1>& day_of_week_;
  Text<1>& repetition_;
  Text<31>& desc_;
  std::array<Text<63>, 2>& notes_;
};

}  // namespace

void MASS_DTE(App& app) {
  DateRecord& d = app.dat;
  d = DateRecord{};
  d.DAT_MASSDEL = "Y";
  d.DAT_KIND = "D";
  d.DAT_TIME = 0;
  d.DAT_SPARE = 0;
  d.DAT_CHANGED = app.today();

  DatePattern p;
  // Choice A, choice B and the repetition as typed, 0 shown as a blank.
  Text<2> day_of_month;
  Text<1> day_of_week, repetition;
  Text<31> desc;
  std::array<Text<63>, 2> notes;
  Text<30> tie;

  Window win(app.screen, {.rows = 25,
                          .cols = 67,
                          .attr = kFormAttr,
                          .frame = Frame::Double,
                          .title = "Add Dates",
                          .title_col = 5});
  Form f(win, "MASS_DTE");
  f.display(2, 4, tie);
  f.text(4, 4, "Starting Month/Day:");
  f.text(4, 26, "/");
  f.text(4, 34, "Ending Month/Day:");
  f.text(4, 54, "/");
  f.text(6, 3, "Choose");
  f.text(6, 15, "A");
  f.text(6, 16, ". Day of Month (1-31):");
  f.text(7, 3, "A or B:");
  f.text(8, 15, "B");
  f.text(8, 16, ". Day of Week:");
  f.text(9, 18, "(1=Sun 2=Mon 3=Tue 4=Wed 5=Thu 6=Fri 7=Sat");
  f.text(10, 19, "8=Every day from start to end)");
  f.text(12, 18, "Repetition:");
  f.text(12, 32, "(1=1st occurrence in month, 2=2nd,");
  f.text(13, 19, "3=3rd, 4=4th, 5=Every week, 6=Every other week)");
  f.separator(14);
  f.text(15, 4, "Description:");
  f.text(16, 17, "<-- 1st Line --><-- 2nd Line -> (Calendars)");
  f.text(18, 4, "Year (current year if blank):");
  f.text(18, 45, "Mass Delete (Y/N):");
  f.text(20, 20, "Additional Notes (optional):");
  f.separator(23);
  f.text(24, 5, "Shift<Enter> Begin Adds");
  f.text(24, 49, "Shift<Esc> Quit");
  f.set_entry_attr(kEntryAttr);
  const Entry two_digit = Entry().overwrite().auto_exit();
  f.numbered(kStart).stop();
  f.numbered(kStartMonth).entry(4, 24, p.start_month, two_digit);
  f.numbered(kStartDay).entry(4, 27, p.start_day, two_digit);
  f.numbered(kEndMonth).entry(4, 52, p.end_month, two_digit);
  f.numbered(kEndDay).entry(4, 55, p.end_day, two_digit);
  f.numbered(kDayOfMonth).entry(6, 39, day_of_month, Entry().insert());
  f.numbered(kDayOfWeek).entry(8, 31, day_of_week);
  f.numbered(kRepetition).entry(12, 30, repetition);
  f.numbered(kDesc).entry(15, 17, desc);
  f.numbered(kYear).entry(18, 34, d.DAT_YEAR, two_digit);
  f.numbered(kMassDel).entry(18, 64, d.DAT_MASSDEL, Entry().upper());
  f.numbered(kNotes).text_block(21, 3, notes);
  f.numbered(kLast).stop();
  f.open();

  if (app.RANGE_STATE == RANGE_STOP) {
    app.LAYOUT_CODE = LAYOUT_SCREEN;
    GET_NAME(app, app.STOP_NAME_PTR);
    tie = "Tie to: " + app.NAME_LINE.str();
    d.DAT_NAMEPTR = app.STOP_NAME_PTR;
  } else {
    d.DAT_NAMEPTR = 0;
  }
  f.hide_cursor();
  app.STATUS_MESSAGE.clear();
  f.refresh_displays();

  MassDateHandler handler(app, f, p, day_of_month, day_of_week, repetition, desc, notes);
  std::int16_t action = ACTION_DONE;  // no action text on the message line
  Text<30> message;
  const FormLayout layout{.first_stop = kStart,
                          .save_stop = kLast,
                          .message_row = kMessageRow,
                          .message_col = kMessageCol,
                          .message_width = kMessageWidth,
                          .up_goes_back = true};
  update_record(f, layout, handler, action, message);
}

}  // namespace rostella
