// REV_CATS: "Change Categories in Selected Names": takes one category code out of every selected
// name, puts one in, or replaces one by another, in one run over the name iterator. The codes
// given are kept for the next visit.
#include <string>

#include "procedures/catalogue.hpp"
#include "rules/category_slots.hpp"
#include "rules/selection_rules.hpp"
#include "screen/form.hpp"
#include "screen/stop_dialog.hpp"
#include "screen/update_protocol.hpp"
#include "system/bulk_run.hpp"
#include "system/colours.hpp"

namespace rostella {
namespace {

// Field numbers, in declaration order.
constexpr int kFirst = 1, kRemove = 2, kAdd = 3, kProceed = 4, kLast = 5;

constexpr int kMessageRow = 8, kMessageCol = 17, kMessageWidth = 31;

class RevisionHandler final : public FormHandler {
 public:
  RevisionHandler(App& app, Form& form, Text<1>& proceed, Text<30>& remove_desc, Text<30>& add_desc,
                  std::string& message)
      : app_(app),
        form_(form),
        proceed_(proceed),
        remove_desc_(remove_desc),
        add_desc_(add_desc),
        message_(message) {}

  // The message field shows what the last check said until the next field is completed.
  void before_wait() override {
    form_.refresh_displays();
    message_.clear();
  }

  Check check(int field, KeyCode) override {
    switch (field) {
      case kRemove:
        if (app_.rev_cats_remove.blank()) {
          remove_desc_ = "Adds Category entered below";
          return shown(Check::pass());
        }
        return shown(look_up(app_.rev_cats_remove, remove_desc_));
      case kAdd:
        if (app_.rev_cats_add == app_.rev_cats_remove) {
          message_ = "** Error - must be different **";
          return shown(Check::fail());
        }
        if (app_.rev_cats_add.blank()) {
          add_desc_ = "Deletes Category entered above";
          return shown(Check::pass());
        }
        return shown(look_up(app_.rev_cats_add, add_desc_));
      case kProceed:
        return proceed_ == "Y" || proceed_ == "N" ? Check::pass() : Check::fail();
      default:
        return Check::pass();
    }
  }

  SaveResult save() override {
    std::int64_t revised = 0;
    if (proceed_ == "Y" && !revise(revised)) return SaveResult::Close;  // STATUS_MESSAGE holds the error
    app_.STATUS_MESSAGE = "Revised " + std::to_string(revised) + " Names";
    form_.beep();
    return SaveResult::Close;
  }

 private:
  Check shown(Check c) {
    form_.refresh_displays();
    return c;
  }

  // The code's description into desc; a code not on file fails.
  Check look_up(const Text<4>& code, Text<30>& desc) {
    CatRecord probe;
    probe.CAT_CODE = code;
    if (app_.cats_file.get(CatKey::Code, probe)) {
      desc = probe.CAT_DESC;
      return Check::pass();
    }
    stop_if_failed(app_.screen, app_.cats_file);  // a read that failed says so first
    desc = INVALID_CATEGORY_TEXT;
    return Check::fail();
  }

  void show_count(std::int64_t revised) {
    message_ = "Revised: " + std::to_string(revised);
    form_.refresh_displays();
  }

  // The run over the selected names. False when a rewrite failed (its text in STATUS_MESSAGE);
  // else revised is how many names were rewritten, also when Esc stopped the run.
  bool revise(std::int64_t& revised) {
    BulkRun run(app_, "Change categorys");
    app_.ITER_ORDER = ITER_NAME_ORDER;
    std::int64_t on_screen = -1;  // the count shown: drawn again only when it changes
    for (IO_SUB(app_); app_.ITER_DONE == 0; IO_SUB(app_)) {
      if (run.stop_asked()) break;
      if (revise_category_slots(app_.nam.NAM_CATS, app_.rev_cats_remove, app_.rev_cats_add)) {
        FIX_KEYS(app_);  // the key copies the iterator blanked go back before the rewrite
        if (!run.put(app_.nam)) break;
      }
      if (run.written() != on_screen || message_.empty()) show_count(on_screen = run.written());
    }
    if (!run.finish()) {
      app_.STATUS_MESSAGE = run.error_text();
      return false;
    }
    revised = run.done();
    return true;
  }

  App& app_;
  Form& form_;
  Text<1>& proceed_;
  Text<30>& remove_desc_;
  Text<30>& add_desc_;
  std::string& message_;
};

}  // namespace

void REV_CATS(App& app) {
  Window win(app.screen, {.rows = 13, .cols = 63, .attr = kListAttr, .frame = Frame::Double});
  win.hide_cursor();
  Text<1> proceed;
  Text<30> remove_desc, add_desc;
  std::string message;

  Form f(win, "REV_CATS");
  f.set_entry_attr(kEntryAttr);
  f.text(2, 15, "Change Categories in Selected Names");
  f.text(4, 4, "Remove this Category:");
  f.text(6, 7, "Add this Category:");
  f.text(10, 23, "Proceed (Y/N):");
  f.text(12, 4, "Esc Quit");
  f.display(4, 32, remove_desc);
  f.display(6, 32, add_desc);
  f.display(kMessageRow, kMessageCol, Binding::text(message, kMessageWidth));
  f.numbered(kFirst).stop();
  f.numbered(kRemove).entry(4, 26, app.rev_cats_remove, Entry().upper().overwrite().auto_exit());
  f.numbered(kAdd).entry(6, 26, app.rev_cats_add, Entry().upper().overwrite().auto_exit());
  f.numbered(kProceed).entry(10, 38, proceed, Entry().upper());
  f.numbered(kLast).stop();
  f.open();

  // The window's own ACTION: no action text, so the message field is blank after every field.
  std::int16_t action = ACTION_DONE;
  Text<30> no_message;
  RevisionHandler handler(app, f, proceed, remove_desc, add_desc, message);
  const FormLayout layout{.first_stop = kFirst, .save_stop = kLast, .up_goes_back = true};
  update_record(f, layout, handler, action, no_message);
}

}  // namespace rostella
