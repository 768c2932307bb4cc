// UPDT_CAT: the one-category form. Adds, changes or deletes the record in the category buffer
// as ACTION says; the code must be unique and free of inner blanks, the description filled.
#include <string>

#include "rules/selection_rules.hpp"
#include "screen/form.hpp"
#include "screen/stop_dialog.hpp"
#include "screen/update_protocol.hpp"
#include "system/catalogue.hpp"
#include "system/colours.hpp"

namespace rostella {
namespace {

// Field numbers, in declaration order.
constexpr int kStart = 1, kCode = 2, kDesc = 3, kWrite = 4, kConfirm = 5;

class CatFormHandler final : public FormHandler {
 public:
  CatFormHandler(App& app, std::int32_t editing) : app_(app), editing_(editing) {}

  Check check(int field, KeyCode) override {
    if (field == kCode) return check_code();
    if (field == kDesc && app_.cat.CAT_DESC.blank()) return Check::fail();
    return Check::pass();
  }

  SaveResult save() override {
    CatsFile& file = app_.cats_file;
    bool ok = true;
    CatRecord current;  // the record being edited is made the file's current record again
    switch (app_.ACTION) {
      case ACTION_ADD:
        ok = file.add(app_.cat);
        break;
      case ACTION_CHANGE:
        ok = file.get(editing_, current) && file.put(app_.cat);
        break;
      case ACTION_DELETE:
        ok = file.get(editing_, current) && file.remove();
        break;
      default: break;
    }
    if (!ok) {
      // Nothing was written: the form stays with what was typed, to try again.
      stop_dialog(app_.screen, file.error_text());
      return SaveResult::Failed;
    }
    return SaveResult::Close;
  }

 private:
  Check check_code() {
    switch (category_code_fault(app_.cat.CAT_CODE)) {
      case CodeFault::Blank: return Check::fail();
      case CodeFault::EmbeddedBlank: return Check::fail(std::string(NO_IMBEDDED_BLANKS_TEXT));
      case CodeFault::None: break;
    }
    // The lookup reads into a buffer of its own so the typed values stay in the category
    // buffer; afterwards the record being edited is made the file's current record again, so
    // that a rewrite or delete still lands on it.
    CatRecord found;
    found.CAT_CODE = app_.cat.CAT_CODE;
    const bool exists = app_.cats_file.get(CatKey::Code, found);
    const std::int32_t found_recno = exists ? app_.cats_file.record_number() : 0;
    if (editing_ != 0) {
      CatRecord current;
      app_.cats_file.get(editing_, current);
    }
    if (exists && (editing_ == 0 || found_recno != editing_))
      return Check::fail(std::string(DUPLICATE_CATEGORY_TEXT));
    return Check::pass();
  }

  App& app_;
  std::int32_t editing_;  // record number of the record changed or deleted; 0 when adding
};

}  // namespace

void UPDT_CAT(App& app) {
  const std::int32_t editing = app.ACTION == ACTION_ADD ? 0 : app.cats_file.record_number();

  Window win(app.screen, {.rows = 10, .cols = 51, .attr = kFormAttr, .frame = Frame::Double});
  Form f(win, "UP_CATS");
  f.set_entry_attr(kEntryAttr);
  f.text(2, 19, "Update Category");
  f.text(5, 8, "Category:");
  f.text(6, 5, "Description:");
  f.separator(8);
  f.text(9, 8, "Shift<Enter> Update");
  f.text(9, 32, "Shift<Esc> Quit");
  f.stop();                                                                   // kStart
  f.entry(5, 18, app.cat.CAT_CODE, Entry().upper().overwrite().auto_exit());  // kCode
  f.entry(6, 18, app.cat.CAT_DESC);                                           // kDesc
  f.stop();                                                                   // kWrite
  f.confirm_stop();                                                           // kConfirm
  f.open();

  CatFormHandler handler(app, editing);
  const FormSpec layout{.first_stop = kStart,
                      .save_stop = kWrite,
                      .delete_stop = kConfirm,
                      .message_row = 3,
                      .message_col = 11,
                      .message_width = 30,
                      .message_attr = 0,
                      .up_goes_back = true};
  update_record(f, layout, handler, app.ACTION, app.MESSAGE);
}

}  // namespace rostella
