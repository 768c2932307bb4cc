// SHOW_NME: the name list, twelve names a page in name order or company order. NAME_LIST_ALL lists
// every name; the other modes only those carrying the selection category, NAME_LIST_START_STOP to
// mark a start and stop name, NAME_LIST_DATE_NAME to mark the name dates are tied to. Paging,
// scrolling and the locator are the list engine's, add, change and delete the list loop's
// (screen/record_list.hpp); this file gives the reads, the rows, the ditto marks, the modes and the
// extra keys.
#include <cstdio>
#include <string>

#include "procedures/catalogue.hpp"
#include "procedures/name_lists.hpp"
#include "rules/name_rules.hpp"
#include "screen/form.hpp"
#include "screen/list_engine.hpp"
#include "screen/record_list.hpp"
#include "system/colours.hpp"

namespace rostella {
namespace {

constexpr int kRows = 12;
constexpr int kTopRow = 8;
// The column dividers of the list, on every row from the headings to the bottom separator.
constexpr int kDividers[] = {24, 46, 64, 68};

std::string encode(const NameKeys& k) {
  return k.last1.str() + k.last6.str() + k.first1.str() + k.comp1.str();
}

NameKeys decode(const PageEntry& e) {
  NameKeys k;
  k.recno = e.recno;
  const std::string_view s = e.keys;
  if (s.size() >= 35) {
    k.last1 = s.substr(0, 5);
    k.last6 = s.substr(5, 10);
    k.first1 = s.substr(15, 5);
    k.comp1 = s.substr(20, 15);
  }
  return k;
}

PageEntry entry_for(const NameKeys& k) {
  PageEntry e;
  e.recno = k.recno;
  e.keys = encode(k);
  return e;
}

// The row as the highlight bar sees it, from column 2: marker, the two name columns, city,
// state and zip or country, with the column dividers between them.
std::string render(const NameRow& r) {
  std::string s;
  s += r.marker.view();
  s += r.column1.view();
  s += box::kSingleV;
  s += r.column2.view();
  s += box::kSingleV;
  s += r.city.view();
  s += box::kSingleV;
  s += r.state.view();
  s += box::kSingleV;
  s += r.zip_or_country.view();
  return s;
}

class NameSource final : public IndexedListSource<NameRecord> {
 public:
  NameSource(App& app, const NameOrder& order, bool filtered)
      : IndexedListSource(app.names_file), app_(app), order_(order), filtered_(filtered) {}

  void seek_locator(std::string_view text) override {
    NameRecord k;
    load_locator(k, text, order_);
    app_.names_file.set_position(key(), k);
  }

  ReadResult next(PageEntry& out) override { return read(true, out); }
  ReadResult prev(PageEntry& out) override { return read(false, out); }

  void page_changed(std::vector<PageEntry>& rows, Change) override {
    // The real column-1 texts are kept in `extra`; name order shows repeats as ditto marks,
    // worked out again for the whole page after every change so scrolling keeps them right.
    std::vector<Text<21>> texts;
    texts.reserve(rows.size());
    for (const PageEntry& r : rows) texts.emplace_back(r.extra);
    const std::vector<Text<21>> shown = order_ == NameOrder::Name ? ditto_marked(texts) : texts;
    for (std::size_t i = 0; i < rows.size(); ++i) rows[i].text.replace(1, 21, shown[i].view());
  }

 private:
  NameKey key() const override { return order_ == NameOrder::Name ? NameKey::Name : NameKey::Comp; }
  void load_key(const PageEntry& e, NameRecord& into) const override { load_keys(into, decode(e)); }

  ReadResult read(bool forward, PageEntry& out) {
    NamesFile& file = app_.names_file;
    for (;;) {
      if (!(forward ? file.next(app_.nam) : file.previous(app_.nam))) return not_read();
      if (filtered_) {
        ESC_CHEK(app_);
        if (app_.QUIT_ANSWER == "Y") return ReadResult::Abort;
        if (!INCL_CAT(app_)) continue;
      }
      out.recno = file.record_number();
      out.keys = encode(name_keys(app_.nam, out.recno));
      undo_substitutions(app_.nam);
      app_.LAYOUT_CODE = LAYOUT_SCREEN;
      NAM_LINE(app_);
      const NameRow row = name_row(app_.nam, app_.NAME_LINE, order_);
      out.extra = row.column1.str();
      out.text = render(row);
      return ReadResult::Ok;
    }
  }

  App& app_;
  const NameOrder& order_;
  bool filtered_;
};

std::string count_text(App& app) {
  const std::int64_t n = app.names_file.count();
  if (n < 0) return {};  // the file cannot say; its reads show why
  char buf[24];
  std::snprintf(buf, sizeof buf, "%5lld", static_cast<long long>(n));
  return std::string(buf) + " Names on File";
}

// The list's records, form and own keys: the names buffer, UPDT_NME, the range marks (F2, F3),
// the order (F7), the selection (F9) and the dialler (F10).
class NameList final : public NameListHandler {
 public:
  // start_shown and stop_shown: the legend's texts of the marked start and stop names.
  NameList(App& app, Form& form, ListEngine& list, int mode, NameOrder& order, Text<23>& start_shown,
           Text<23>& stop_shown)
      : NameListHandler(app),
        form_(form),
        list_(list),
        mode_(mode),
        order_(order),
        start_shown_(start_shown),
        stop_shown_(stop_shown) {}

  // A page from the name whose key fields are in the buffer.
  PageEntry saved(std::int32_t recno) override { return entry_for(name_keys(app_.nam, recno)); }
  void before_wait() override { form_.refresh_displays(); }

  ListStep key(const ListEngine::Event& e) override {
    const bool chooser = mode_ >= NAME_LIST_START_STOP;
    switch (e.key) {
      case key::Enter:
      case key::ShiftEnter:
        return chooser ? ListStep::Leave : ListStep::Stay;
      case key::F2:
        if (mode_ == NAME_LIST_START_STOP)
          mark(true);
        else if (!chooser && fetch_highlighted(list_, *this))
          for_one_name(app_, e.key);
        break;
      case key::F3:
        if (chooser)
          mark(false);
        else if (fetch_highlighted(list_, *this))
          for_one_name(app_, e.key);
        break;
      case key::F4:
      case key::F5:
      case key::F8:
        if (fetch_highlighted(list_, *this)) for_one_name(app_, e.key);
        break;
      case key::F10:
        if (fetch_highlighted(list_, *this)) AUTODIAL(app_);  // the page stays as it is
        break;
      case key::F7:
        order_ = order_ == NameOrder::Name ? NameOrder::Company : NameOrder::Name;
        app_.name_list_company_order = order_ == NameOrder::Company;
        list_.clear_locator();
        list_.show_first();
        break;
      case key::F9:
        if (mode_ == NAME_LIST_SELECTED) reselect();
        break;
      default:
        break;
    }
    return ListStep::Stay;
  }

 private:
  void mark(bool start) {
    const PageEntry* row = list_.highlighted();
    if (!row) return;
    if (start) {
      start_shown_ = row->extra;
      app_.name_list_start = row->recno;
      if (app_.RANGE_STATE <= RANGE_START) {
        app_.RANGE_STATE = RANGE_START;
        app_.RANGE_LABEL = "Start Name";
      } else {
        app_.RANGE_STATE = RANGE_START_STOP;
      }
    } else {
      stop_shown_ = row->extra;
      app_.STOP_NAME_PTR = row->recno;
      app_.RANGE_STATE = app_.RANGE_STATE == RANGE_START || app_.RANGE_STATE == RANGE_START_STOP
                             ? RANGE_START_STOP
                             : RANGE_STOP;
      if (mode_ == NAME_LIST_START_STOP) app_.RANGE_LABEL = "Stop Name";
    }
  }

  // F9: the Selection screen; a changed category rebuilds the list from its first page.
  void reselect() {
    const Text<4> before = app_.set.SET_CATEGORY;
    PARMS(app_);
    app_.reread_settings();
    if (app_.set.SET_CATEGORY == before) return;
    app_.STATUS_MESSAGE = "Working...";
    form_.refresh_displays();
    app_.screen.present();
    list_.clear_locator();
    list_.show_first();
    app_.STATUS_MESSAGE.clear();
  }

  Form& form_;
  ListEngine& list_;
  int mode_;
  NameOrder& order_;
  Text<23>& start_shown_;
  Text<23>& stop_shown_;
};

}  // namespace

void SHOW_NME(App& app) {
  const int mode = app.NAME_LIST_MODE >= NAME_LIST_ALL && app.NAME_LIST_MODE <= NAME_LIST_DATE_NAME
                       ? app.NAME_LIST_MODE
                       : std::uint8_t{NAME_LIST_ALL};
  const bool filtered = mode >= NAME_LIST_SELECTED;
  const bool chooser = mode >= NAME_LIST_START_STOP;
  app.STATUS_MESSAGE.clear();
  if (chooser) {
    app.RANGE_STATE = RANGE_NONE;
    app.RANGE_LABEL = mode == NAME_LIST_DATE_NAME ? "Date Name" : "";
  }
  NameOrder order = app.name_list_company_order ? NameOrder::Company : NameOrder::Name;
  Text<23> start_shown;
  Text<23> stop_shown;

  Window win(app.screen, {.attr = kPlainAttr, .frame = Frame::Double, .row = 1, .col = 1});
  Form f(win, "SH_NAMES");

  auto texts = [&] { return order_texts(order); };
  f.display(2, 3, Binding::computed([&] { return std::string(texts().title); }, 13), kTitleAttr);
  f.display(2, 18, app.STATUS_MESSAGE);
  f.text(2, 49,
         mode == NAME_LIST_START_STOP  ? "Choose Start (F2) or Stop (F3)"
         : mode == NAME_LIST_DATE_NAME ? "Choose \"tied\" Date Name (F3)"
                                       : "");
  f.text(3, 3, "Find:");
  if (filtered) {
    f.text(3, 35, "View: ");
    f.display(3, 41, Binding::text(app.set.SET_CATEGORY, 4));
    f.display(3, 47, Binding::computed([&] { return CAT_LKUP(app); }, 30));
  } else {
    f.display(3, 47, Binding::computed([&] { return count_text(app); }, 29));
  }
  f.separator(4);
  f.separator(7);
  f.separator(20);
  for (int c : kDividers) {
    f.text(4, c, std::string(1, box::kSingleTeeDown));
    f.text_down(5, c, std::string(1, box::kSingleV), 2);
    f.text(7, c, std::string(1, box::kSingleCross));
    f.text_down(8, c, std::string(1, box::kSingleV), kRows);
    f.text(20, c, std::string(1, box::kSingleTeeUp));
  }
  f.text(5, 66, "S");
  f.text(5, 71, "ZIP or");
  f.display(6, 5, Binding::computed([&] { return std::string(texts().column1_heading); }, 7));
  f.display(6, 27, Binding::computed([&] { return std::string(texts().column2_heading); }, 15));
  f.text(6, 49, "City");
  f.text(6, 66, "T");
  f.text(6, 71, "Country");

  f.text(21, 3, "*");
  f.display(21, 5, Binding::computed([&] { return std::string(texts().marker_legend); }, 12));
  if (chooser) {
    f.text(21, 26, "Highlite name,");
    f.text(22, 29, "then press:");
  }
  if (mode != NAME_LIST_DATE_NAME) {
    f.text(21, 43, "F2");
    f.text(21, 46, mode == NAME_LIST_START_STOP ? "Start Name" : "Envelope");
  }
  f.display(21, 57, start_shown);
  f.text(22, 3, std::string{box::kArrowDown, box::kArrowUp});
  f.text(22, 6, "Select");
  f.text(22, 43, "F3");
  f.text(22, 46,
         mode == NAME_LIST_START_STOP  ? "Stop Name"
         : mode == NAME_LIST_DATE_NAME ? "Date Name"
                                       : "Labels");
  f.display(22, 56, stop_shown);
  f.text(23, 3, "Esc Quit");
  if (!chooser) f.text(23, 16, "Ins Add    Del Delete");
  f.text(23, 43, "F4 Notes");
  f.text(23, 55, "F8 Rolodex");
  f.text(23, 70, "PgDn/PgUp");
  f.text(24, 3, box::kEnterSymbol);
  f.text(24, 6, chooser ? "Save" : "Change");
  f.text(24, 16, "F1 Help");
  f.text(24, 27, "F7");
  f.display(24, 30, Binding::computed([&] { return std::string(texts().f7_legend); }, 12));
  f.text(24, 43, "F5 Dates");
  if (mode == NAME_LIST_SELECTED) {
    f.text(24, 55, "F9");
    f.text(24, 58, "Selection");
  }
  f.text(24, 70, "F10 Dial");

  f.stop();
  const int list_field = f.list({.top_row = kTopRow, .rows = kRows, .bar_col = 2, .bar_width = 78});
  NameSource source(app, order, filtered);
  ListEngine list(f, list_field, source, {.locator_row = 3, .locator_col = 9, .locator_width = 10});
  f.open();

  NameList handler(app, f, list, mode, order, start_shown, stop_shown);
  list.show_first();
  const ListEnd end = browse_records(list,
                                     {.after_delete = RecordListRules::AfterDelete::SamePage,
                                      .adds_when_empty = !chooser,
                                      .edits = !chooser},
                                     handler, app.ACTION);
  if (end == ListEnd::Escaped) {
    app.RANGE_STATE = RANGE_NONE;
    app.RANGE_LABEL.clear();
  } else if (end != ListEnd::Left) {
    return;  // empty, or the user stopped a filtered read: leave as things are
  }
  if (app.RANGE_STATE == RANGE_START_STOP) app.RANGE_LABEL = "Start/Stop";
  if (app.RANGE_STATE == RANGE_START || app.RANGE_STATE == RANGE_START_STOP)
    handler.fetch(app.name_list_start);
}

}  // namespace rostella
