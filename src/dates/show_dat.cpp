// SHOW_DAT: every date of the dates file in month/day order, whatever its year and tie, opening
// at today's month/day, with the typed "Find MO/DAY:" finder. Pages through the file itself
// (no list of its own); adds, changes and deletes through UPDT_DTE. Dates added here are tied
// to no name.
#include <cstdlib>
#include <string>

#include "dates/dates.hpp"
#include "procedures/catalogue.hpp"
#include "screen/form.hpp"
#include "screen/list_engine.hpp"
#include "screen/record_list.hpp"
#include "system/colours.hpp"

namespace rostella {
namespace {

constexpr int kListRows = 16;

// Reads the dates (kind "D") of DAT_DATEKEY; the notes after them end the list. A page entry
// keeps the record's key values: month/day, year and time.
class AllDatesSource final : public IndexedListSource<DateRecord> {
 public:
  explicit AllDatesSource(DatesFile& file) : IndexedListSource(file) {}

  void seek_start() override { seek_month_day("00"); }
  // After every date: month "13" sorts after every month and before the notes.
  void seek_end() override { seek_month_day("13"); }
  // The typed month/day, padded with blanks: "1" finds the first date of October.
  void seek_locator(std::string_view text) override { seek_month_day(text); }

  ReadResult next(PageEntry& out) override {
    if (!file().next(buf_)) return not_read();
    if (!(buf_.DAT_KIND == "D")) {
      if (!file().previous(buf_)) return not_read();  // step back over the first note
      return ReadResult::End;
    }
    return fill(out);
  }
  ReadResult prev(PageEntry& out) override {
    if (!file().previous(buf_)) return not_read();
    if (!(buf_.DAT_KIND == "D")) return ReadResult::End;
    return fill(out);
  }

  static PageEntry entry_of(std::int32_t recno, const DateRecord& d) {
    PageEntry e;
    e.recno = recno;
    e.keys = d.DAT_MONTH.str() + d.DAT_DAY.str() + d.DAT_YEAR.str() + std::to_string(d.DAT_TIME);
    return e;
  }

 protected:
  DateKey key() const override { return DateKey::Date; }
  void load_key(const PageEntry& e, DateRecord& into) const override {
    into.DAT_KIND = "D";
    into.DAT_MONTH = e.keys.substr(0, 2);
    into.DAT_DAY = e.keys.substr(2, 2);
    into.DAT_YEAR = e.keys.substr(4, 2);
    into.DAT_TIME = static_cast<std::int32_t>(std::strtol(e.keys.c_str() + 6, nullptr, 10));
  }

 private:
  void seek_month_day(std::string_view month_day) {
    file().set_position(DateKey::Date, date_key_at(month_day));
  }
  ReadResult fill(PageEntry& out) {
    out = entry_of(file().record_number(), buf_);
    out.text = date_list_line(buf_);
    return ReadResult::Ok;
  }

  DateRecord buf_;
};

// The list's records and its form: dates added here are tied to no name (DATE_VIEW_ALL).
class AllDatesList final : public RecordListHandler {
 public:
  AllDatesList(App& app, Form& form) : app_(app), form_(form) {}
  ReadResult fetch(std::int32_t recno) override {
    return fetch_record(app_.screen, app_.dates_file, recno, app_.dat);
  }
  void clear() override { DatesFile::clear(app_.dat); }
  void form() override { UPDT_DTE(app_); }
  PageEntry saved(std::int32_t recno) override {
    return AllDatesSource::entry_of(recno ? recno : app_.dates_file.record_number(), app_.dat);
  }
  void before_wait() override { form_.take_keys({key::ShiftEsc, key::ShiftEnter}); }

 private:
  App& app_;
  Form& form_;
};

}  // namespace

void SHOW_DAT(App& app) {
  app.DATE_VIEW_MODE = DATE_VIEW_ALL;
  app.STATUS_MESSAGE.clear();

  Window win(app.screen, {.rows = 25, .cols = 49, .attr = kListAttr, .frame = Frame::Double});
  Form f(win, "SH_DATES");
  f.text(2, 3, "Find MO/DAY:");
  f.text(2, 34, "All Dates");
  f.separator(3);
  f.text(4, 3, "MO/DAY");
  f.text(4, 14, "Event");
  f.text(4, 44, "Tied");
  f.separator(21);
  date_list_keys(f, 22, 5, 36);
  f.text(24, 35, "^PgUp First");
  f.stop();  // field 1: Esc from the list falls back here and ends it
  const int list_field =
      f.list({.top_row = 5, .rows = kListRows, .bar_col = 2, .bar_width = 47, .bar = kListBarAttr});
  f.open();

  AllDatesSource source(app.dates_file);
  ListEngine list(f, list_field, source, {.locator_row = 2, .locator_col = 16, .locator_width = 4});

  const LocalDateTime now = app.clock.now();
  list.locate(two_digits(now.month).str() + two_digits(now.day).str());

  AllDatesList handler(app, f);
  browse_records(list, {.after_delete = RecordListRules::AfterDelete::SamePage}, handler, app.ACTION);
}

}  // namespace rostella
