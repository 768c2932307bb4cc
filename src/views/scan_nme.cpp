// SCAN_NME: the names that pass the scan definition (and the selection category and the
// changed-after date), 16 lines at a time in name order, as the name iterator delivers them.
// Paging goes forwards only; Ctrl-PgUp starts again from the top. Enter changes a name and the
// list goes on from where the name now stands; F2, F3, F8 print for one name, F4 and F5 show its
// notes and dates. When no name passes it leaves "No names found" in STATUS_MESSAGE.
#include <string>

#include "data/name_keys.hpp"
#include "procedures/catalogue.hpp"
#include "procedures/name_lists.hpp"
#include "screen/form.hpp"
#include "screen/list_engine.hpp"
#include "screen/record_list.hpp"
#include "screen/stop_dialog.hpp"
#include "system/colours.hpp"
#include "system/name_selection.hpp"

namespace rostella {
namespace {

constexpr int kTopRow = 6, kRows = 16;
constexpr int kWorkingCol = 69;
constexpr std::string_view kWorking = "Working";

// A page entry keeps the name's stored last and first names (its name key) and record number.
PageEntry entry_of(const NameRecord& stored, std::int32_t recno) {
  PageEntry e;
  e.recno = recno;
  e.keys = stored.NAM_LAST.str() + stored.NAM_FIRST.str();
  return e;
}
NameRecord key_of(const PageEntry& e) {
  NameRecord r;
  r.NAM_LAST = e.keys.substr(0, 19);
  r.NAM_FIRST = e.keys.substr(19);
  return r;
}

// The list's reads: the names the iterator delivers. There is no reading backwards; a rebuild
// that would fill the page from the end (or start again from the top) finds nothing, so a page
// from a name after which nothing passes is empty.
class ScanSource final : public ListSource {
 public:
  ScanSource(App& app, Window& win) : app_(app), win_(win) {}

  // The next page building is asked for by the screen itself (not a fallback of the engine).
  void rearm() { ended_ = false; }

  void seek_start() override {
    if (ended_) return;
    app_.ITER_ORDER = ITER_NAME_ORDER;
    delivered_ = 0;
  }
  void seek_end() override { ended_ = true; }
  void seek_before(const PageEntry& e) override { resume(e, e.recno); }
  // The pass stands after the name it delivered last; from any other row it is placed again.
  void seek_after(const PageEntry& e) override {
    if (e.recno != delivered_) resume(e, e.recno + 1);
  }

  ReadResult next(PageEntry& out) override {
    if (ended_) return ReadResult::End;
    working(true);
    ESC_CHEK(app_);
    if (app_.QUIT_ANSWER == "Y") return ReadResult::Abort;
    IO_SUB(app_);
    if (app_.QUIT_ANSWER == "Y") return ReadResult::Abort;
    if (app_.ITER_DONE == 1) {
      working(false);
      return ReadResult::End;
    }
    delivered_ = app_.names_file.record_number();
    out = entry_of(app_.names_file.seen().stored, delivered_);
    out.text = line();
    return ReadResult::Ok;
  }
  ReadResult prev(PageEntry&) override { return ReadResult::End; }

  void page_changed(std::vector<PageEntry>&, Change) override { working(false); }

 private:
  void resume(const PageEntry& e, std::int32_t recno) {
    resume_selection_at(app_, key_of(e), recno);
    delivered_ = 0;
  }

  void working(bool on) { win_.write(2, kWorkingCol, on ? kWorking : "       "); }

  // The line of the name in the buffer (its key copies blanked): the name last name first, the
  // company, city, state and zip, between vertical bars.
  std::string line() {
    app_.LAYOUT_CODE = LAYOUT_SCREEN;
    NAM_LINE(app_);
    auto cut = [](std::string_view s, std::size_t n) {
      std::string t(s.substr(0, n));
      t.resize(n, ' ');
      return t;
    };
    const std::string bar(1, box::kSingleV);
    return " " + cut(app_.NAME_LINE.view(), 28) + bar + cut(app_.nam.NAM_COMPANY.view(), 21) + bar +
           cut(app_.nam.NAM_CITY.view(), 16) + bar + cut(app_.nam.NAM_STATE.view(), 2) + bar +
           cut(app_.nam.NAM_ZIP.view(), 5) + " ";
  }

  App& app_;
  Window& win_;
  std::int32_t delivered_ = 0;
  bool ended_ = false;
};

// The list's records and keys: the names buffer, UPDT_NME, the one-name outputs and the name's
// notes and dates.
class ScanList final : public NameListHandler {
 public:
  ScanList(App& app, Form& form, ListEngine& list, ScanSource& source)
      : NameListHandler(app), form_(form), list_(list), source_(source) {}

  PageEntry saved(std::int32_t recno) override { return entry_of(app_.nam, recno); }
  void before_wait() override {
    source_.rearm();
    form_.refresh_displays();
    // The keys the list must not take for itself: there is no paging back and no last page.
    form_.clear_keys();
    form_.take_keys({key::PgUp, key::CtrlPgUp, key::CtrlPgDn, key::F2, key::F3, key::F4, key::F5, key::F8});
  }

  ListStep key(const ListEngine::Event& e) override {
    switch (e.key) {
      case key::Enter:
        change();
        break;
      case key::CtrlPgUp:
        list_.show_first();
        break;
      default:
        if (one_name_key(e.key) && fetch_highlighted(list_, *this)) for_one_name(app_, e.key);
        break;
    }
    return ListStep::Stay;
  }

 private:
  // Enter: the name form; a saved name is looked for again where its name key now puts it, and
  // the page is filled from there (it shows the name only if it still passes).
  void change() {
    const PageEntry* row = list_.highlighted();
    if (!row) return;
    const std::int32_t recno = row->recno;
    if (!fetch_highlighted(list_, *this)) return;
    app_.ACTION = ACTION_CHANGE;
    UPDT_NME(app_);
    if (app_.ACTION != ACTION_DONE) return;
    // The key as stored; should the name be unreadable now, the key the form saved.
    NameRecord stored;
    if (!app_.names_file.get(recno, stored)) {
      stop_if_failed(app_.screen, app_.names_file);
      stored = app_.nam;
      fix_keys(stored);
    }
    list_.show_at(entry_of(stored, recno));
  }

  Form& form_;
  ListEngine& list_;
  ScanSource& source_;
};

}  // namespace

void SCAN_NME(App& app) {
  app.STATUS_MESSAGE.clear();

  Window win(app.screen, {.attr = kPlainAttr, .frame = Frame::Double, .row = 1, .col = 1});
  Form f(win);
  const bool all = app.set.SET_CATEGORY.blank();
  std::string searching = all ? "** All Names **" : "Category: " + app.set.SET_CATEGORY.str();
  std::string heading = all ? "" : CAT_LKUP(app);
  f.text(2, 4, "Searching:");
  f.display(2, 15, Binding::text(searching, 20));
  f.text(2, 48, "Scan Names");
  f.display(4, 3, Binding::text(heading, 28));
  f.text(4, 33, "Company");
  f.text(4, 55, "City");
  f.text(4, 71, "ST");
  f.text(4, 75, "ZIP");
  f.separator(5);
  f.separator(22);
  // The column bars of the list's lines meet the separators above and below it.
  for (const int col : {31, 53, 70, 73}) {
    f.text(5, col, std::string(1, box::kSingleTeeDown));
    f.text(22, col, std::string(1, box::kSingleTeeUp));
  }
  f.text(23, 3, "Esc Quit");
  f.text(23, 15, std::string{box::kArrowDown} + " Select");
  f.text(23, 29, "PgDn More");
  f.text(23, 43, "^PgUp Top");
  f.text(23, 57, std::string(box::kEnterSymbol) + " Change");
  f.text(24, 3, "F2 Envelope");
  f.text(24, 18, "F3 Labels");
  f.text(24, 31, "F4 Notes");
  f.text(24, 43, "F5 Dates");
  f.text(24, 55, "F8 Rolodex");
  f.stop();  // field 1: Esc from the list falls back here and ends the scan
  const int list_field =
      f.list({.top_row = kTopRow, .rows = kRows, .bar_col = 2, .bar_width = 78, .bar = kListAttr});
  f.open();
  f.hide_cursor();

  ScanSource source(app, win);
  ListEngine list(f, list_field, source);
  ScanList handler(app, f, list, source);
  if (list.show_first() && list.empty()) app.STATUS_MESSAGE = "No names found";
  const ListEnd end = browse_records(list, {.adds_when_empty = false, .edits = false}, handler, app.ACTION);
  if (end == ListEnd::Empty && !list.failed()) app.STATUS_MESSAGE = "No names found";
}

}  // namespace rostella
