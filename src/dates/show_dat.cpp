// SHOW_DAT: every date of the dates file in month/day order, whatever its year and tie, opening
// at today's month/day, with the typed "Find MO/DAY:" finder. Pages through the file itself
// (no list of its own); adds, changes and deletes through UPDT_DTE. Dates added here are tied
// to no name.
#include <cstdlib>
#include <string>

#include "dates/dates.hpp"
#include "screen/form.hpp"
#include "screen/list_engine.hpp"
#include "screen/update_protocol.hpp"
#include "system/catalogue.hpp"
#include "system/colours.hpp"

namespace rostella {
namespace {

constexpr int kListRows = 16;

// Reads the dates (kind "D") of DAT_DATEKEY; the notes after them end the list. A page entry
// keeps the record's key values: month/day, year and time.
class AllDatesSource final : public ListSource {
 public:
  explicit AllDatesSource(DatesFile& file) : file_(file) {}

  void seek_start() override { seek_month_day("00", 0); }
  // After every date: month "13" sorts after every month and before the notes.
  void seek_end() override { seek_month_day("13", 0); }
  void seek_before(const PageEntry& e) override { position(e, e.recno); }
  void seek_after(const PageEntry& e) override { position(e, e.recno + 1); }
  // The typed month/day, padded with blanks: "1" finds the first date of October.
  void seek_locator(std::string_view text) override { seek_month_day(text, 0); }

  ReadResult next(PageEntry& out) override {
    if (!file_.next(buf_)) return ReadResult::End;
    if (!(buf_.DAT_KIND == "D")) {
      file_.previous(buf_);  // step back over the first note
      return ReadResult::End;
    }
    return fill(out);
  }
  ReadResult prev(PageEntry& out) override {
    if (!file_.previous(buf_) || !(buf_.DAT_KIND == "D")) return ReadResult::End;
    return fill(out);
  }

  static PageEntry entry_of(std::int32_t recno, const DateRecord& d) {
    PageEntry e;
    e.recno = recno;
    e.keys = d.DAT_MONTH.str() + d.DAT_DAY.str() + d.DAT_YEAR.str() + std::to_string(d.DAT_TIME);
    return e;
  }

 private:
  void seek_month_day(std::string_view month_day, std::int32_t time) {
    DateRecord key;
    key.DAT_KIND = "D";
    key.DAT_MONTH = month_day.substr(0, std::min<std::size_t>(2, month_day.size()));
    key.DAT_DAY = month_day.size() > 2 ? month_day.substr(2) : std::string_view();
    key.DAT_TIME = time;
    file_.set_position(DateKey::Date, key);
  }
  void position(const PageEntry& e, std::int32_t recno) {
    DateRecord key;
    key.DAT_KIND = "D";
    key.DAT_MONTH = e.keys.substr(0, 2);
    key.DAT_DAY = e.keys.substr(2, 2);
    key.DAT_YEAR = e.keys.substr(4, 2);
    key.DAT_TIME = static_cast<std::int32_t>(std::strtol(e.keys.c_str() + 6, nullptr, 10));
    file_.set_position_at(DateKey::Date, key, recno);
  }
  ReadResult fill(PageEntry& out) {
    out = entry_of(file_.record_number(), buf_);
    out.text = date_list_line(buf_);
    return ReadResult::Ok;
  }

  DatesFile& file_;
  DateRecord buf_;
};

}  // namespace

void SHOW_DAT(App& app) {
  const std::int16_t saved_action = app.ACTION;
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
  f.text(22, 5, "Ins Add");
  f.text(22, 19, std::string{box::kArrowDown, box::kArrowUp} + " Select");
  f.text(22, 36, "\x11\xD9 Change");
  f.text(23, 5, "Esc Quit");
  f.text(23, 19, "PgDn/PgUp");
  f.text(23, 36, "Del Delete");
  f.text(24, 5, "F1 Help");
  f.text(24, 18, "^PgDn Last");
  f.text(24, 35, "^PgUp First");
  f.stop();  // field 1: Esc from the list falls back here and ends it
  ListSpec ls;
  ls.top_row = 5;
  ls.rows = kListRows;
  ls.bar_col = 2;
  ls.bar_width = 47;
  ls.bar = kListBarAttr;
  const int list_field = f.list(ls);
  f.open();

  AllDatesSource source(app.dates_file);
  ListOptions lo;
  lo.locator_row = 2;
  lo.locator_col = 16;
  lo.locator_width = 4;
  ListEngine list(f, list_field, source, lo);

  const LocalDateTime now = app.clock.now();
  list.locate(two_digits(now.month).str() + two_digits(now.day).str());

  // Runs the form on the date buffer; true when it saved.
  auto form = [&](std::int16_t action) {
    app.ACTION = action;
    UPDT_DTE(app);
    const bool saved = app.ACTION == ACTION_DONE;
    app.ACTION = saved_action;
    return saved;
  };

  for (;;) {
    if (list.empty()) {
      DatesFile::clear(app.dat);
      if (!form(ACTION_ADD)) return;
      list.show_first();
      continue;
    }
    f.clear_keys();
    f.take_keys({key::ShiftEsc, key::ShiftEnter});
    const ListEngine::Event e = list.accept();
    if (e.key == key::Esc || e.key == key::ShiftEsc) break;
    const PageEntry* row = list.highlighted();
    if (!row) continue;
    const PageEntry chosen = *row;
    switch (e.key) {
      case key::Ins:
        DatesFile::clear(app.dat);
        if (form(ACTION_ADD)) list.show_at(AllDatesSource::entry_of(app.dates_file.record_number(), app.dat));
        break;
      case key::Enter:
      case key::ShiftEnter:
        if (!app.dates_file.get(chosen.recno, app.dat)) {
          list.refresh();
          break;
        }
        if (form(ACTION_CHANGE)) list.show_at(AllDatesSource::entry_of(chosen.recno, app.dat));
        break;
      case key::Del:
        if (!app.dates_file.get(chosen.recno, app.dat)) {
          list.refresh();
          break;
        }
        if (form(ACTION_DELETE)) list.refresh();
        break;
      default:
        break;
    }
  }
  app.ACTION = saved_action;
}

}  // namespace rostella
