// SHOW_CAT: the category list, 18 lines in code order, with add, change and delete through
// UPDT_CAT; in lookup mode (ACTION == LOOKUP_MODE) it picks a category for its caller.
#include <string>

#include "procedures/catalogue.hpp"
#include "screen/form.hpp"
#include "screen/list_engine.hpp"
#include "screen/record_list.hpp"
#include "system/colours.hpp"

namespace rostella {
namespace {

constexpr int kListRows = 18;
constexpr std::string_view kLookupPrompt = "Select Category and press <Enter>";

// The rows of the list: CAT_CODE at column 3 and CAT_DESC at column 9, as seen from the
// highlight bar, which starts at column 2. The page entry keeps the code as its key.
class CatSource final : public IndexedListSource<CatRecord> {
 public:
  explicit CatSource(CatsFile& file) : IndexedListSource(file) {}

  ReadResult next(PageEntry& out) override { return file().next(buf_) ? fill(out) : not_read(); }
  ReadResult prev(PageEntry& out) override { return file().previous(buf_) ? fill(out) : not_read(); }

  static PageEntry entry(std::int32_t recno, const Text<4>& code) {
    PageEntry e;
    e.recno = recno;
    e.keys = code.str();
    return e;
  }

 private:
  CatKey key() const override { return CatKey::Code; }
  void load_key(const PageEntry& e, CatRecord& into) const override { into.CAT_CODE = e.keys; }

  ReadResult fill(PageEntry& out) {
    out = entry(file().record_number(), buf_.CAT_CODE);
    out.text = " " + buf_.CAT_CODE.str() + "  " + buf_.CAT_DESC.str() + " ";
    return ReadResult::Ok;
  }

  CatRecord buf_;
};

// The list's records and form: the category buffer and UPDT_CAT.
class CatList final : public RecordListHandler {
 public:
  explicit CatList(App& app) : app_(app) {}

  ReadResult fetch(std::int32_t recno) override {
    return fetch_record(app_.screen, app_.cats_file, recno, app_.cat);
  }
  void clear() override { CatsFile::clear(app_.cat); }
  void form() override { UPDT_CAT(app_); }
  PageEntry saved(std::int32_t recno) override {
    return CatSource::entry(recno != 0 ? recno : app_.cats_file.record_number(), app_.cat.CAT_CODE);
  }

 private:
  App& app_;
};

}  // namespace

void SHOW_CAT(App& app) {
  const bool lookup = app.ACTION == LOOKUP_MODE;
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
  const int list_field =
      f.list({.top_row = 4, .rows = kListRows, .bar_col = 2, .bar_width = 38, .bar = kListBarAttr});
  f.open();
  f.hide_cursor();

  CatSource source(app.cats_file);
  ListEngine list(f, list_field, source, {.fill = ListOptions::Fill::KeepFull});
  if (lookup)
    list.show_at(CatSource::entry(0, entry_code));  // the first code not less than the one handed in
  else
    list.show_first();

  CatList handler(app);
  const ListEnd end = browse_records(list, {.enter_picks = lookup}, handler, app.ACTION);
  // Leaving a lookup without a choice: the caller's code comes back.
  if (lookup && end != ListEnd::Picked) app.cat.CAT_CODE = entry_code;
}

}  // namespace rostella
