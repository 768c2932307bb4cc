// UPDT_CAT: the one-category form. Adds, changes or deletes the record in the category buffer
// as ACTION says; the code must be unique and free of inner blanks, the description filled.
#include <string>

#include "procedures/catalogue.hpp"
#include "rules/selection_rules.hpp"
#include "screen/form.hpp"
#include "screen/stop_dialog.hpp"
#include "screen/update_protocol.hpp"
#include "system/colours.hpp"

namespace rostella {
namespace {

// Field numbers, in declaration order.
constexpr int kStart = 1, kCode = 2, kDesc = 3, kWrite = 4, kConfirm = 5;

class CatFormHandler final : public FormHandler {
 public:
  // seen: the category to change or delete as the caller read it (for an add, nothing).
  CatFormHandler(App& app, CatsFile::Seen seen) : app_(app), seen_(std::move(seen)) {}

  Check check(int field, KeyCode) override {
    if (field == kCode) return check_code();
    if (field == kDesc && app_.cat.CAT_DESC.blank()) return Check::fail();
    return Check::pass();
  }

  SaveResult save() override {
    CatsFile& file = app_.cats_file;
    bool ok = true;
    // A change or delete goes to the category the caller read, and only if it is still so.
    switch (app_.ACTION) {
      case ACTION_ADD:
        ok = file.add(app_.cat);
        break;
      case ACTION_CHANGE:
        ok = file.put(app_.cat, seen_);
        break;
      case ACTION_DELETE:
        ok = file.remove(seen_);
        break;
      default:
        break;
    }
    return ok ? SaveResult::Close : write_failed(app_.screen, file);
  }

  bool reread() override { return read_again(app_.screen, app_.cats_file, seen_, app_.cat); }

 private:
  Check check_code() {
    switch (category_code_fault(app_.cat.CAT_CODE)) {
      case CodeFault::Blank:
        return Check::fail();
      case CodeFault::EmbeddedBlank:
        return Check::fail(std::string(NO_IMBEDDED_BLANKS_TEXT));
      case CodeFault::None:
        break;
    }
    // The lookup reads into a buffer of its own so the typed values stay in the category buffer.
    CatRecord found;
    found.CAT_CODE = app_.cat.CAT_CODE;
    const bool exists = app_.cats_file.get(CatKey::Code, found);
    // A file that cannot say whether the code is taken takes nothing new.
    if (!exists && stop_if_failed(app_.screen, app_.cats_file)) return Check::fail();
    const std::int32_t found_recno = exists ? app_.cats_file.record_number() : 0;
    if (exists && (seen_.recno == 0 || found_recno != seen_.recno))
      return Check::fail(std::string(DUPLICATE_CATEGORY_TEXT));
    return Check::pass();
  }

  App& app_;
  CatsFile::Seen seen_;
};

}  // namespace

void UPDT_CAT(App& app) {
  const CatsFile::Seen seen = app.ACTION == ACTION_ADD ? CatsFile::Seen{} : app.cats_file.seen();

  Window win(app.screen, {.rows = 10, .cols = 51, .attr = kFormAttr, .frame = Frame::Double});
  Form f(win, "UP_CATS");
  f.set_entry_attr(kEntryAttr);
  f.text(2, 19, "Update Category");
  f.text(5, 8, "Category:");
  f.text(6, 5, "Description:");
  f.separator(8);
  f.text(9, 8, "Shift<Enter> Update");
  f.text(9, 32, "Shift<Esc> Quit");
  f.numbered(kStart).stop();
  f.numbered(kCode).entry(5, 18, app.cat.CAT_CODE, Entry().upper().overwrite().auto_exit());
  f.numbered(kDesc).entry(6, 18, app.cat.CAT_DESC);
  f.numbered(kWrite).stop();
  f.numbered(kConfirm).confirm_stop();
  f.open();

  CatFormHandler handler(app, seen);
  const FormLayout layout{.first_stop = kStart,
                          .save_stop = kWrite,
                          .delete_stop = kConfirm,
                          .message_row = 3,
                          .message_col = 11,
                          .up_goes_back = true};
  update_record(f, layout, handler, app.ACTION, app.MESSAGE);
}

}  // namespace rostella
