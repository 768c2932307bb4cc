// UPDT_DTE: the one form for a date or a note. Adds, changes or deletes the record in the date
// buffer as ACTION says; shows the tied name, the weekday and the age of the date, and prints
// or dials the tied name from the form.
#include <string>

#include "dates/dates.hpp"
#include "procedures/catalogue.hpp"
#include "screen/form.hpp"
#include "screen/stop_dialog.hpp"
#include "screen/update_protocol.hpp"
#include "system/colours.hpp"

namespace rostella {
namespace {

// Field numbers, in declaration order.
enum Field : int { kStart = 1, kMonth, kDay, kYear, kMassDel, kDesc, kNotes, kSave, kConfirm };

constexpr std::string_view kDateOnly = "*Date Only*";
constexpr std::string_view kRecDeleted = "*Rec Deleted*";
constexpr std::string_view kNameNotFound = "Name not found";
constexpr std::string_view kCalendarLegend = "<-- 1st Line --><-- 2nd Line -> (Calendars)";

// The weekday of the date on the form: "(Sunday)"; blank unless the day is 1 to 31. A blank
// year is the current year.
std::string weekday_text(const DateRecord& d, int current_year) {
  const int day = two_digit_value(d.DAT_DAY);
  if (day < 1 || day > 31) return {};
  const int year = d.DAT_YEAR.blank() ? current_year : full_year(d.DAT_YEAR, current_year);
  if (year == 0) return {};
  const std::string_view name = DAY_NAMES[weekday(day_serial(year, two_digit_value(d.DAT_MONTH), day))];
  const std::size_t from = name.find_first_not_of(' ');
  const std::size_t to = name.find_last_not_of(' ');
  return "(" + std::string(name.substr(from, to - from + 1)) + ")";
}

class DateFormHandler final : public FormHandler {
 public:
  // shown_changed, shown_time: the form's "Last Changed:" date and a note's time.
  DateFormHandler(App& app, Form& form, Text<31>& desc, Text<11>& weekday, std::int32_t& shown_changed,
                  Text<7>& shown_time, DatesFile::Seen editing, bool name_found)
      : app_(app),
        form_(form),
        desc_(desc),
        weekday_(weekday),
        shown_changed_(shown_changed),
        shown_time_(shown_time),
        editing_(std::move(editing)),
        name_found_(name_found) {}

  std::vector<KeyCode> keys() override { return {key::F2, key::F3, key::F8, key::F10}; }

  void before_wait() override {
    AGE_CALC(app_);
    weekday_ = weekday_text(app_.dat, app_.current_year());
    form_.refresh_displays();
  }

  bool special(const Accepted& a) override {
    if (a.key == key::F2 || a.key == key::F3 || a.key == key::F8 || a.key == key::F10) {
      form_.take_in(a.field);
      tied_name_key(a.key);
      form_.select(a.field);
      return true;
    }
    // A note's date, year and mass-delete flag are filled in for it: the cursor starts on the
    // description (Up still reaches them).
    if (a.field == kStart && a.key != key::Esc && app_.ACTION != ACTION_DELETE && is_note()) {
      app_.MESSAGE = action_text(app_.ACTION);
      form_.select(kDesc);
      return true;
    }
    return false;
  }

  Check check(int field, KeyCode) override {
    switch (field) {
      case kMonth:
        return check_number(app_.dat.DAT_MONTH, app_.clock.now().month, 12);
      case kDay:
        return check_number(app_.dat.DAT_DAY, app_.clock.now().day, 31);
      case kYear:
        zero_fill_year();
        return app_.dat.DAT_YEAR.blank() || two_digit_value(app_.dat.DAT_YEAR) >= 0 ? Check::pass()
                                                                                    : Check::fail();
      case kDesc:
        split_description();
        if (app_.dat.DAT_LINE1.blank()) return Check::fail("Description Required");
        return Check::pass();
      default:
        return Check::pass();
    }
  }

  SaveResult save() override {
    split_description();
    app_.dat.DAT_TIME = is_note() ? app_.clock.now().hundredths : 0;
    app_.dat.DAT_CHANGED = app_.today();
    DatesFile& file = app_.dates_file;
    // A change or delete lands on the record as the caller read it, and only if it is still
    // stored so.
    const bool ok = app_.ACTION == ACTION_ADD      ? file.add(app_.dat)
                    : app_.ACTION == ACTION_CHANGE ? file.put(app_.dat, editing_)
                                                   : file.remove(editing_);
    return ok ? SaveResult::Close : write_failed(app_.screen, file);
  }

  bool reread() override {
    if (!read_again(app_.screen, app_.dates_file, editing_, app_.dat)) return false;
    desc_ = app_.dat.DAT_LINE1.str() + app_.dat.DAT_LINE2.str();
    shown_changed_ = app_.dat.DAT_CHANGED;
    if (is_note()) shown_time_ = time_of_day(app_.dat.DAT_TIME);
    return true;
  }

 private:
  bool is_note() const { return app_.dat.DAT_KIND == "N"; }

  // "00" (or nothing typed) is today's; then the number must lie in 1..max.
  Check check_number(Text<2>& t, int today_value, int max) {
    zero_fill(t);
    if (t == "00") t = two_digits(today_value);
    form_.display_fields(kMonth, kDay);
    const int v = two_digit_value(t);
    return v >= 1 && v <= max ? Check::pass() : Check::fail();
  }

  void zero_fill_year() {
    if (app_.dat.DAT_YEAR.blank()) return;
    zero_fill(app_.dat.DAT_YEAR);
    form_.display_fields(kYear);
  }

  // The description is one field of 31 characters on the screen: the calendar's two lines.
  void split_description() {
    app_.dat.DAT_LINE1 = desc_.sub(1, 16);
    app_.dat.DAT_LINE2 = desc_.sub(17, 15);
  }

  // F2 envelope, F3 labels, F8 rolodex card, F10 dial: for the tied name read on opening.
  // The name buffer holds the tied name, read on opening.
  void tied_name_key(KeyCode k) {
    if (app_.dat.DAT_NAMEPTR == 0) {
      form_.beep();
      return;
    }
    if (!name_found_) {
      // The name record has gone: the name buffer holds no valid name to print or dial.
      form_.beep();
      app_.MESSAGE = kNameNotFound;
      return;
    }
    switch (k) {
      case key::F2:
        app_.ENVELOPE_MODE = PRINT_ONE_NAME;
        ENVELOPE(app_);
        break;
      case key::F3:
        app_.LABEL_MODE = PRINT_ONE_NAME;
        PRT_LBLS(app_);
        break;
      case key::F8:
        app_.LABEL_MODE = PRINT_ONE_NAME;
        ROLODEX(app_);
        break;
      default:
        AUTODIAL(app_);
        break;
    }
  }

  App& app_;
  Form& form_;
  Text<31>& desc_;
  Text<11>& weekday_;
  std::int32_t& shown_changed_;
  Text<7>& shown_time_;
  DatesFile::Seen editing_;
  bool name_found_;
};

}  // namespace

void UPDT_DTE(App& app) {
  app.STATUS_MESSAGE.clear();
  DateRecord& d = app.dat;
  const std::uint8_t mode = app.DATE_VIEW_MODE;
  // The record the caller read to change or delete, as it was stored then.
  const DatesFile::Seen editing = app.ACTION == ACTION_ADD ? DatesFile::Seen{} : app.dates_file.seen();

  if (app.ACTION == ACTION_ADD) {
    d.DAT_SPARE = 0;
    if (date_view_of_selection(mode)) {
      app.screen.beep();
      app.STATUS_MESSAGE = kNoAddsUnderViews;
      return;
    }
    d.DAT_NAMEPTR = date_view_of_name(mode) ? app.names_file.record_number() : 0;
    if (mode == DATE_VIEW_NAME_NOTES) {
      const LocalDateTime now = app.clock.now();
      d.DAT_KIND = "N";
      d.DAT_MONTH = two_digits(now.month);
      d.DAT_DAY = two_digits(now.day);
      d.DAT_YEAR = two_digit_year(now.year);
      d.DAT_MASSDEL = "N";
    } else {
      d.DAT_KIND = "D";
      if (d.DAT_MONTH.blank()) d.DAT_MONTH = "00";
      if (d.DAT_DAY.blank()) d.DAT_DAY = "00";
    }
  }
  const bool note = d.DAT_KIND == "N";
  std::int32_t shown_changed = app.ACTION == ACTION_ADD ? app.today() : d.DAT_CHANGED;
  Text<7> shown_time;
  if (note && app.ACTION != ACTION_ADD) shown_time = time_of_day(d.DAT_TIME);

  Text<33> tied;
  bool name_found = false;
  if (d.DAT_NAMEPTR == 0) {
    tied = kDateOnly;
  } else {
    app.LAYOUT_CODE = LAYOUT_SCREEN;
    GET_NAME(app, d.DAT_NAMEPTR);
    name_found = app.names_file.error_code() == 0;
    tied = name_found ? Text<33>(app.NAME_LINE) : Text<33>(kRecDeleted);
  }

  Text<31> desc(d.DAT_LINE1.str() + d.DAT_LINE2.str());
  Text<11> weekday;

  Window win(app.screen, {.rows = 24, .cols = 67, .attr = kFormAttr, .frame = Frame::Double});
  Form f(win, "UP_DATES");
  f.text(2, 31, "Last Changed:");
  f.display(2, 46, Binding::long_date(shown_changed));
  f.display(2, 59, shown_time);
  f.text(3, 4, note ? "Note" : "Date");
  f.text(3, 9, "for:");
  f.display(3, 14, tied);
  f.display(4, 3, app.STATUS_MESSAGE);
  f.separator(5);
  f.text(6, 4, "Month:");
  f.text(6, 16, "Day:");
  f.text(6, 26, "Year:");
  f.text(6, 44, "Mass Delete (Y/N):");
  f.display(7, 11, weekday);
  f.display(7, 26, app.AGE_TEXT);
  f.text(9, 4, "Description:");
  if (!note) f.text(10, 17, kCalendarLegend);
  f.text(12, 3, "Text:");
  f.separator(21);
  f.text(22, 3, "F1 Help");
  f.text(22, 19, std::string{box::kArrowDown, box::kArrowUp});
  f.text(22, 22, "Select");
  f.text(22, 32, "Shift<Enter> Update");
  f.text(22, 56, "F8 Rolodex");
  f.text(23, 3, "F2 Envelope");
  f.text(23, 19, "F3 Labels");
  f.text(23, 34, "Shift<Esc> Quit");
  f.text(23, 56, "F10 Dial");
  f.set_entry_attr(kEntryAttr);
  f.numbered(kStart).stop();
  f.numbered(kMonth).entry(6, 11, d.DAT_MONTH, Entry().overwrite().auto_exit());
  f.numbered(kDay).entry(6, 21, d.DAT_DAY, Entry().overwrite().auto_exit());
  f.numbered(kYear).entry(6, 32, d.DAT_YEAR, Entry().overwrite().auto_exit());
  f.numbered(kMassDel).entry(6, 63, d.DAT_MASSDEL, Entry().upper().overwrite().auto_exit());
  f.numbered(kDesc).entry(9, 17, desc);
  f.numbered(kNotes).text_block(13, 3, d.DAT_NOTES);
  f.numbered(kSave).stop();
  f.numbered(kConfirm).confirm_stop();
  f.open();
  f.hide_cursor();

  DateFormHandler handler(app, f, desc, weekday, shown_changed, shown_time, editing, name_found);
  const FormLayout layout{.first_stop = kStart,
                          .save_stop = kSave,
                          .delete_stop = kConfirm,
                          .message_row = 4,
                          .message_col = 36,
                          .up_goes_back = true};
  update_record(f, layout, handler, app.ACTION, app.MESSAGE);
}

}  // namespace rostella
