// SHOW_DTE: the dates or notes DATE_VIEW_MODE names: of the current name (1 dates, 11 notes), of
// the month CAL_MONTH (2), or of every name in the selection (3 dates, 12 notes). It collects the
// matching records into a list of record numbers once, then pages through that list with the
// list engine; edits made through UPDT_DTE are put into the list (or taken out of it) at once.
#include <algorithm>
#include <functional>
#include <string>
#include <unordered_map>
#include <vector>

#include "dates/dates.hpp"
#include "procedures/catalogue.hpp"
#include "screen/form.hpp"
#include "screen/list_engine.hpp"
#include "screen/record_list.hpp"
#include "screen/stop_dialog.hpp"
#include "screen/update_protocol.hpp"
#include "system/colours.hpp"

namespace rostella {
namespace {

constexpr int kListRows = 14;

struct Listed {
  std::int32_t recno = 0;
  std::string order;  // month/day and year (6 characters): the list's order
};

// The records of the mode, in the list's order; what the filter asks of a record.
class DateSelection {
 public:
  DateSelection(App& app, std::uint8_t mode, std::int32_t name_recno)
      : app_(app), mode_(mode), name_recno_(name_recno), kind_(date_view_lists_notes(mode) ? "N" : "D") {}

  // Collects the records of the mode. false when the user stopped it (Esc, then Y).
  bool build() {
    entries_.clear();
    in_selection_.clear();
    DateRecord& d = app_.dat;
    DatesFile& file = app_.dates_file;
    DatesFile::clear(d);
    d.DAT_KIND = kind_;
    d.DAT_MONTH = "00";
    const bool by_name = date_view_of_name(mode_);
    if (by_name) {
      d.DAT_NAMEPTR = name_recno_;
    } else if (mode_ == DATE_VIEW_MONTH) {
      d.DAT_MONTH = app_.CAL_MONTH;
      d.DAT_DAY = "00";
    }
    file.set_position(by_name ? DateKey::Name : DateKey::Date, d);
    const bool selected = date_view_of_selection(mode_);
    while (file.next(d) && in_range(d)) {
      if (selected) {
        app_.QUIT_ANSWER.clear();
        ESC_CHEK(app_);
        if (app_.QUIT_ANSWER == "Y") return false;
      }
      if (!selected || name_in_selection(d.DAT_NAMEPTR)) entries_.push_back(listed(file.record_number(), d));
    }
    stop_if_failed(app_.screen, file);  // a failed read ends the list, but never silently
    return true;
  }

  // Whether a record just saved belongs in the list.
  bool passes(const DateRecord& d) {
    if (!in_range(d)) return false;
    if (date_view_of_selection(mode_)) {
      in_selection_.erase(d.DAT_NAMEPTR);  // the name may have changed since the build
      return name_in_selection(d.DAT_NAMEPTR);
    }
    return true;
  }

  void remove(std::int32_t recno) {
    std::erase_if(entries_, [recno](const Listed& l) { return l.recno == recno; });
  }
  void add(std::int32_t recno, const DateRecord& d) {
    entries_.push_back(listed(recno, d));
    std::stable_sort(entries_.begin(), entries_.end(),
                     [](const Listed& a, const Listed& b) { return a.order < b.order; });
  }

  const std::vector<Listed>& entries() const { return entries_; }
  bool holds(std::int32_t recno) const {
    return std::any_of(entries_.begin(), entries_.end(),
                       [recno](const Listed& l) { return l.recno == recno; });
  }

 private:
  static Listed listed(std::int32_t recno, const DateRecord& d) {
    return {recno, d.DAT_MONTH.str() + d.DAT_DAY.str() + d.DAT_YEAR.str()};
  }

  bool in_range(const DateRecord& d) const {
    if (!(d.DAT_KIND == kind_)) return false;
    if (date_view_of_name(mode_)) return d.DAT_NAMEPTR == name_recno_;
    if (mode_ == DATE_VIEW_MONTH) return d.DAT_MONTH == app_.CAL_MONTH;
    return true;
  }

  // Tied to a name that can be read and is in the selection. Each name is read once per build.
  bool name_in_selection(std::int32_t name_recno) {
    if (name_recno == 0) return false;
    const auto known = in_selection_.find(name_recno);
    if (known != in_selection_.end()) return known->second;
    const bool in = app_.names_file.get(name_recno, app_.nam) && INCL_CAT(app_);
    in_selection_.emplace(name_recno, in);
    return in;
  }

  App& app_;
  std::uint8_t mode_;
  std::int32_t name_recno_;
  Text<1> kind_;
  std::vector<Listed> entries_;
  std::unordered_map<std::int32_t, bool> in_selection_;
};

// The list engine's reads over the collected list: a position is an index into it, and a page
// entry's keys are the entry's order text, so that a row whose record has left the list is
// found again by where it stood.
class SelectionSource final : public ListSource {
 public:
  SelectionSource(App& app, const DateSelection& sel) : app_(app), sel_(sel) {}

  void seek_start() override { pos_ = 0; }
  void seek_end() override { pos_ = size(); }
  void seek_before(const PageEntry& e) override { pos_ = index_of(e); }
  void seek_after(const PageEntry& e) override {
    const std::size_t i = index_of(e);
    pos_ = i < size() && entries()[i].recno == e.recno ? i + 1 : i;
  }

  ReadResult next(PageEntry& out) override {
    if (pos_ >= size()) return ReadResult::End;
    fill(entries()[pos_++], out);
    return ReadResult::Ok;
  }
  ReadResult prev(PageEntry& out) override {
    if (pos_ == 0) return ReadResult::End;
    fill(entries()[--pos_], out);
    return ReadResult::Ok;
  }

  static PageEntry entry_of(std::int32_t recno, const DateRecord& d) {
    PageEntry e;
    e.recno = recno;
    e.keys = d.DAT_MONTH.str() + d.DAT_DAY.str() + d.DAT_YEAR.str();
    return e;
  }

 private:
  const std::vector<Listed>& entries() const { return sel_.entries(); }
  std::size_t size() const { return entries().size(); }

  // The entry's place: its own record, else the first entry after where it stood. A row read
  // from the list keeps its index, which after its record was taken out is its successor's
  // (records of one day sort alike, so their order text cannot tell where among them it was);
  // an entry made from a saved record goes where its order text sorts.
  std::size_t index_of(const PageEntry& e) const {
    for (std::size_t i = 0; i < size(); ++i)
      if (entries()[i].recno == e.recno) return i;
    if (!e.extra.empty()) return std::min<std::size_t>(std::stoul(e.extra), size());
    const auto it = std::upper_bound(entries().begin(), entries().end(), e.keys,
                                     [](const std::string& k, const Listed& l) { return k < l.order; });
    return static_cast<std::size_t>(it - entries().begin());
  }

  void fill(const Listed& l, PageEntry& out) {
    out.recno = l.recno;
    out.keys = l.order;
    out.extra = std::to_string(&l - entries().data());
    // Each row shows the record as it is in the file now; a record that cannot be read keeps
    // the row it had.
    DateRecord d;
    const auto shown = shown_.find(l.recno);
    if (app_.dates_file.get(l.recno, d))
      out.text = shown_[l.recno] = date_list_line(d);
    else
      out.text = shown != shown_.end() ? shown->second : std::string();
  }

  App& app_;
  const DateSelection& sel_;
  std::size_t pos_ = 0;
  std::unordered_map<std::int32_t, std::string> shown_;
};

// The list's records and its form. Each completed form puts the record it saved into the
// collected list, where it now belongs, or takes it out.
class SelectionList final : public RecordListHandler {
 public:
  SelectionList(App& app, DateSelection& sel) : app_(app), sel_(sel) {}

  ReadResult fetch(std::int32_t recno) override {
    fetched_ = recno;
    return fetch_record(app_.screen, app_.dates_file, recno, app_.dat);
  }
  void clear() override { DatesFile::clear(app_.dat); }
  void form() override {
    const std::int16_t action = app_.ACTION;
    UPDT_DTE(app_);
    if (app_.ACTION != ACTION_DONE) return;
    if (action == ACTION_DELETE) {
      sel_.remove(fetched_);
      return;
    }
    const std::int32_t recno = action == ACTION_ADD ? app_.dates_file.record_number() : fetched_;
    saved_ = recno;
    const DateRecord saved = app_.dat;
    sel_.remove(recno);
    if (sel_.passes(saved)) sel_.add(recno, saved);  // a date moved to another month leaves
  }
  PageEntry saved(std::int32_t recno) override {
    return SelectionSource::entry_of(recno ? recno : app_.dates_file.record_number(), app_.dat);
  }
  // A record saved outside the list's filter (a date moved to another month, or added for one)
  // leaves the page where it was.
  bool lists_saved() override { return sel_.holds(saved_); }
  std::function<void()> on_wait;
  std::function<ListStep(const ListEngine::Event&)> on_key;
  void before_wait() override { on_wait(); }
  ListStep key(const ListEngine::Event& e) override { return on_key(e); }

 private:
  App& app_;
  DateSelection& sel_;
  std::int32_t fetched_ = 0;
  std::int32_t saved_ = 0;  // the record the last completed add or change saved
};

}  // namespace

void SHOW_DTE(App& app) {
  const std::uint8_t mode = app.DATE_VIEW_MODE;
  const bool notes = date_view_lists_notes(mode);
  const bool selected = date_view_of_selection(mode);
  const bool by_name = date_view_of_name(mode);
  const std::int32_t name_recno = app.names_file.record_number();
  app.STATUS_MESSAGE.clear();

  Text<33> subject;
  auto find_subject = [&] {
    if (by_name) {
      app.LAYOUT_CODE = LAYOUT_SCREEN;
      GET_NAME(app, name_recno);
      subject = app.NAME_LINE;
    } else if (mode == DATE_VIEW_MONTH) {
      subject = app.CAL_MONTH_NAME;
    } else {
      subject = CAT_LKUP(app);
    }
  };
  find_subject();

  Window win(app.screen, {.rows = 24, .cols = 49, .attr = kListAttr, .frame = Frame::Double});
  Form f(win, "SH_DTE");
  f.display(2, 18, Binding::computed([&app] { return centred(app.STATUS_MESSAGE.view(), 30); }, 30));
  f.text(3, 3, notes ? "Notes" : "Dates");
  f.text(3, 9, "for:");
  f.display(3, 14, subject);
  f.separator(4);
  f.text(5, 3, "MO/DAY");
  f.text(5, 15, "Description");
  f.text(5, 44, "Tied");
  f.separator(20);
  date_list_keys(f, 21, 4, 34);
  if (selected) f.text(23, 34, "F9 Selection");
  f.stop();  // field 1: Esc from the list falls back here and ends it
  const int list_field =
      f.list({.top_row = 6, .rows = kListRows, .bar_col = 2, .bar_width = 47, .bar = kListBarAttr});
  f.open();

  DateSelection sel(app, mode, name_recno);
  SelectionSource source(app, sel);
  ListEngine list(f, list_field, source, {.fill = ListOptions::Fill::KeepFull});

  // Collecting every date or note of the selection reads the whole file: it says so, and Esc
  // stops it.
  auto build = [&] {
    if (selected) {
      app.STATUS_MESSAGE = "Working...";
      f.refresh_displays();
      app.screen.present();
    }
    const bool done = sel.build();
    if (selected) app.STATUS_MESSAGE.clear();
    f.refresh_displays();
    return done && list.show_first();
  };
  if (!build()) return;

  SelectionList handler(app, sel);
  handler.on_wait = [&] {
    app.MESSAGE.clear();
    if (by_name) find_subject();
    f.refresh_displays();
    f.take_keys({key::ShiftEsc, key::ShiftEnter});
    if (selected) f.take_key(key::F9);
  };
  // F9 in the selection lists: the Selection screen; a new category collects the list again.
  handler.on_key = [&](const ListEngine::Event& e) {
    if (!selected || e.key != key::F9) return ListStep::Stay;
    const Text<4> before = app.set.SET_CATEGORY;
    PARMS(app);
    app.reread_settings();
    if (app.set.SET_CATEGORY == before) return ListStep::Stay;
    find_subject();
    return build() && !list.empty() ? ListStep::Stay : ListStep::Leave;
  };
  browse_records(list, {.after_delete = RecordListRules::AfterDelete::SamePage}, handler, app.ACTION);
}

}  // namespace rostella
