// NAME_DEL: the mass name delete: after one "Y", every selected name of the selection category
// is deleted, in name order; a name that still has dates or notes stops the run where it is.
#include <string>

#include "procedures/catalogue.hpp"
#include "screen/form.hpp"
#include "screen/update_protocol.hpp"
#include "system/bulk_run.hpp"
#include "system/colours.hpp"

namespace rostella {
namespace {

// Field numbers, in declaration order.
constexpr int kFirst = 1, kAnswer = 2, kLast = 3;

constexpr int kMessageRow = 8, kMessageCol = 10, kMessageWidth = 32;

class NameDeleteHandler final : public FormHandler {
 public:
  NameDeleteHandler(App& app, Form& form, Text<1>& answer, std::string& message)
      : app_(app), form_(form), answer_(answer), message_(message) {}

  // The message field shows what the last check said until the next field is completed.
  void before_wait() override {
    form_.refresh_displays();
    message_.clear();
  }

  Check check(int field, KeyCode) override {
    if (field != kAnswer) return Check::pass();
    if (app_.set.SET_CATEGORY.blank()) {
      show("Press ESC (must select Category)");
      return Check::fail();
    }
    return answer_ == "Y" || answer_ == "N" ? Check::pass() : Check::fail();
  }

  SaveResult save() override {
    std::int64_t deleted = 0;
    if (answer_ == "Y" && !delete_names(deleted)) return SaveResult::Close;  // STATUS_MESSAGE says why
    app_.STATUS_MESSAGE = "Deleted " + std::to_string(deleted) + " Names";
    form_.beep();
    return SaveResult::Close;
  }

 private:
  void show(std::string text) {
    message_ = centred(text, kMessageWidth);
    form_.refresh_displays();
  }

  // The run over the selected names. False when it stopped at a name with dates or notes
  // (DEL_EDIT's message in STATUS_MESSAGE) or on a failed delete (its text there); else deleted
  // is how many names went, also when Esc stopped the run.
  bool delete_names(std::int64_t& deleted) {
    BulkRun run(app_, "Name deletes");
    app_.ITER_ORDER = ITER_NAME_ORDER;
    bool kept = false;
    int checked = 0;
    for (IO_SUB(app_); app_.ITER_DONE == 0; IO_SUB(app_)) {
      if (run.stop_asked()) break;
      // The dates check reads DATES.FIL in one snapshot for a few names at a time, taken again
      // every 64 names and after every wait for a key (which lets it go): a read transaction for
      // each name was a quarter of the run, and a date another program adds meanwhile is seen
      // within milliseconds.
      if (checked++ % 64 == 0 || !app_.dates_file.holds_snapshot()) {
        app_.dates_file.release_snapshot();
        static_cast<void>(app_.dates_file.hold_snapshot());  // without it, each check reads on its own
      }
      if (DEL_EDIT(app_)) {
        kept = true;  // this name and every later one stay
        break;
      }
      if (!run.remove_name()) break;
      show("Deleted: " + std::to_string(run.written()));
    }
    app_.dates_file.release_snapshot();
    if (!run.finish()) {
      app_.STATUS_MESSAGE = run.error_text();
      return false;
    }
    deleted = run.done();
    return !kept;
  }

  App& app_;
  Form& form_;
  Text<1>& answer_;
  std::string& message_;
};

}  // namespace

void NAME_DEL(App& app) {
  app.STATUS_MESSAGE.clear();
  Window win(app.screen, {.rows = 11, .cols = 49, .attr = kListAttr, .frame = Frame::Double});
  win.hide_cursor();
  Text<1> answer;
  std::string description = CAT_LKUP(app);
  std::string message;

  Form f(win);
  f.set_entry_attr(kEntryAttr);
  f.text(3, 7, "Warning:");
  f.text(3, 16, "Permanently deletes names in");
  f.text(4, 3, "Category:");
  f.text(6, 13, "Delete Names (Y/N):");
  f.text(10, 5, "Esc Quit");
  f.display(4, 13, app.set.SET_CATEGORY);
  f.display(4, 19, Binding::text(description, 30));
  f.display(kMessageRow, kMessageCol, Binding::text(message, kMessageWidth));
  f.numbered(kFirst).stop();
  f.numbered(kAnswer).entry(6, 35, answer, Entry().upper());
  f.numbered(kLast).stop();
  f.open();

  // The window's own ACTION: no action text, so the message field is blank after every field.
  std::int16_t action = ACTION_DONE;
  Text<30> no_message;
  NameDeleteHandler handler(app, f, answer, message);
  const FormLayout layout{.first_stop = kFirst, .save_stop = kLast, .up_goes_back = true};
  update_record(f, layout, handler, action, no_message);
}

}  // namespace rostella
