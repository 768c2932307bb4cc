// SHOW_CAT: the category list, 18 lines in code order, with add, change and delete through
// UPDT_CAT; in lookup mode (ACTION == LOOKUP_MODE) it picks a category for its caller.
#include <string>

#include "screen/form.hpp"
#include "screen/list_engine.hpp"
#include "system/catalogue.hpp"
#include "system/colours.hpp"

namespace rostella {
namespace {

constexpr int kListRows = 18;
constexpr std::string_view kLookupPrompt = "Select Category and press <Enter>";

// The rows of the list: CAT_CODE at column 3 and CAT_DESC at column 9, as seen from the
// highlight bar, which starts at column 2. The page entry keeps the code as its key.
class CatSource final : public ListSource {
 public:
  explicit CatSource(CatsFile& file) : file_(file) {}

  void seek_start() override { file_.set_before_first(CatKey::Code); }
  void seek_end() override { file_.set_after_last(CatKey::Code); }
  void seek_before(const PageEntry& e) override { position(e, e.recno); }
  // Past e even when e itself is gone: the first (code, record number) above e's.
  void seek_after(const PageEntry& e) override { position(e, e.recno + 1); }

  ReadResult next(PageEntry& out) override { return file_.next(buf_) ? fill(out) : ReadResult::End; }
  ReadResult prev(PageEntry& out) override { return file_.previous(buf_) ? fill(out) : ReadResult::End; }

  static PageEntry entry(std::int32_t recno, const Text<4>& code) {
    PageEntry e;
    e.recno = recno;
    e.keys = code.str();
    return e;
  }

 private:
  void position(const PageEntry& e, std::int32_t recno) {
    CatRecord key;
    key.CAT_CODE = e.keys;
    file_.set_position_at(CatKey::Code, key, recno);
  }
  ReadResult fill(PageEntry& out) {
    out = entry(file_.record_number(), buf_.CAT_CODE);
    out.text = " " + buf_.CAT_CODE.str() + "  " + buf_.CAT_DESC.str() + " ";
    return ReadResult::Ok;
  }

  CatsFile& file_;
  CatRecord buf_;
};

// After a delete the page is built again from the line above the deleted record: the row
// above it on the page, or the record before it in the file when it was on the first row.
PageEntry line_above(App& app, const ListEngine& list, const PageEntry& deleted) {
  const int row = list.row();
  if (row > 1) return list.page()[static_cast<std::size_t>(row - 2)];
  CatRecord key;
  key.CAT_CODE = deleted.keys;
  app.cats_file.set_position_at(CatKey::Code, key, deleted.recno);
  CatRecord before;
  if (app.cats_file.previous(before)) return CatSource::entry(app.cats_file.record_number(), before.CAT_CODE);
  return deleted;  // nothing above: the first record after where it was
}

}  // namespace

void SHOW_CAT(App& app) {
  const std::int16_t saved_action = app.ACTION;
  const bool lookup = saved_action == LOOKUP_MODE;
  const Text<4> entry_code = app.cat.CAT_CODE;

  Window win(app.screen, {.rows = 25,
                          .cols = 40,
                          .attr = kListAttr,
                          .frame = Frame::Double,
                          .title = "Categories",
                          .title_col = 5});
  Form f(win, "SH_CATS");
  f.text(2, 5, Text<33>(lookup ? kLookupPrompt : "").view());
  f.separator(3);
  f.separator(22);
  f.text(23, 3, "Ins Add");
  f.text(23, 15, "\x19\x18 Select");
  f.text(23, 28, "\x11\xC4\xD9 Update");
  f.text(24, 3, "F1 Help");
  f.text(24, 15, "PgDn More");
  f.text(24, 28, "Del Delete");
  f.stop();  // field 1: Esc from the list falls back here and ends it
  ListSpec ls;
  ls.top_row = 4;
  ls.rows = kListRows;
  ls.bar_col = 2;
  ls.bar_width = 38;
  ls.bar = kListBarAttr;
  const int list_field = f.list(ls);
  f.open();
  f.hide_cursor();

  CatSource source(app.cats_file);
  ListOptions lo;
  lo.fill = ListOptions::Fill::KeepFull;
  ListEngine list(f, list_field, source, lo);
  if (lookup)
    list.show_at(CatSource::entry(0, entry_code));  // the first code not less than the one handed in
  else
    list.show_first();

  // Leaving without a choice: the caller's ACTION, and in lookup mode its code, come back.
  auto leave = [&] {
    app.ACTION = saved_action;
    if (lookup) app.cat.CAT_CODE = entry_code;
  };

  for (;;) {
    app.ACTION = saved_action;
    if (list.empty()) {
      IndexedFile<CatRecord>::clear(app.cat);
      app.ACTION = ACTION_ADD;
      UPDT_CAT(app);
      app.ACTION = saved_action;
      if (app.cats_file.count() <= 0) return leave();
      list.show_first();
      continue;
    }

    const ListEngine::Event e = list.accept();
    if (!list.highlighted() && e.key != key::Esc && e.key != key::ShiftEsc) continue;
    switch (e.key) {
      case key::Esc:
      case key::ShiftEsc:
        return leave();

      case key::Ins:
        IndexedFile<CatRecord>::clear(app.cat);
        app.ACTION = ACTION_ADD;
        UPDT_CAT(app);
        if (app.ACTION == ACTION_DONE)
          list.show_at(CatSource::entry(app.cats_file.record_number(), app.cat.CAT_CODE));
        break;

      case key::Enter:
      case key::ShiftEnter: {
        const PageEntry chosen = *list.highlighted();
        if (!app.cats_file.get(chosen.recno, app.cat)) {
          list.refresh();
          break;
        }
        if (lookup) {
          app.ACTION = ACTION_DONE;
          return;
        }
        app.ACTION = ACTION_CHANGE;
        UPDT_CAT(app);
        if (app.ACTION == ACTION_DONE) list.show_at(CatSource::entry(chosen.recno, app.cat.CAT_CODE));
        break;
      }

      case key::Del: {
        const PageEntry doomed = *list.highlighted();
        if (!app.cats_file.get(doomed.recno, app.cat)) {
          list.refresh();
          break;
        }
        app.ACTION = ACTION_DELETE;
        UPDT_CAT(app);
        if (app.ACTION == ACTION_DONE) list.show_at(line_above(app, list, doomed));
        break;
      }

      default:
        break;  // other keys are ignored
    }
  }
}

}  // namespace rostella
