// The protocol of every add/change/delete form, in one place: the message line, the action
// texts, Shift-Enter (take in everything, check from the current field to the last, then save),
// Shift-Esc and Esc at the first stop (leave without saving), the delete confirmation stop, and
// the checks of each completed field. The form's own screen supplies its checks, special keys
// and save through a FormHandler; ACTION and MESSAGE are the caller's variables.
//
//   struct CatForm : FormHandler {
//     Check check(int field, KeyCode) override {
//       if (field == code && app.cat.CAT_CODE.blank()) return Check::fail();   // beep only
//       ...
//       return Check::pass();
//     }
//     SaveResult save() override { ...write...; return SaveResult::Close; }
//   };
//   FormLayout layout{.first_stop = 1, .save_stop = 4, .delete_stop = 5,
//                     .message_row = 3, .message_col = 11};
//   FormEnd end = update_record(f, layout, handler, app.ACTION, app.MESSAGE);
#pragma once

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "data/file_error.hpp"
#include "data/text.hpp"
#include "screen/form.hpp"
#include "screen/stop_dialog.hpp"

namespace rostella {

// The values of ACTION: what the caller asks of the form (add, change, delete), and ACTION_DONE
// when the form has written its record and closed.
enum Action : std::int16_t {
  ACTION_DONE = 0,
  ACTION_ADD = 1,
  ACTION_CHANGE = 2,
  ACTION_DELETE = 3,
};

// The action texts of ACTION_ADD, ACTION_CHANGE and ACTION_DELETE.
inline constexpr std::string_view kRecordWillBeAdded = "Record will be Added";
inline constexpr std::string_view kRecordWillBeChanged = "Record will be Changed";
inline constexpr std::string_view kPressEnterToDelete = "Press Enter to Delete";
std::string_view action_text(int action);  // empty for any other value

// The outcome of a field's check.
struct Check {
  enum class Kind { Pass, Fail, Go };
  Kind kind = Kind::Pass;
  std::string message;  // Fail: goes into MESSAGE (empty: beep only, MESSAGE as it is)
  int field = 0;        // Go: the field to edit next (check passed)

  static Check pass() { return {}; }
  static Check fail(std::string message = {}) { return {Kind::Fail, std::move(message), 0}; }
  static Check go(int field) { return {Kind::Go, {}, field}; }
  bool failed() const { return kind == Kind::Fail; }
};

enum class SaveResult {
  Close,   // written: the form ends, ACTION := ACTION_DONE
  Stay,    // written, and the form stays open (the handler has selected the field to go on with)
  Failed,  // nothing written (the handler has shown why): the form stays open as the user left
           // it, ACTION as it is, so the same key can try again once the cause is gone
  // Nothing written because another program changed or deleted the record since the form read
  // it. The message line says "Record changed elsewhere" (reread() then shows the record as it
  // now is, to make the change again) or "Record deleted elsewhere" (what was typed stays).
  ChangedElsewhere,
  DeletedElsewhere,
};

// For save(): what a write of `file` that returned false means. A refusal because the record
// changed or went elsewhere, or a failure, which the stop dialog shows first with the file's
// name and error ("NAMES File System Error (database or disk is full)").
template <class File>
SaveResult write_failed(Screen& screen, const File& file) {
  switch (file.error()) {
    case FileError::ChangedElsewhere:
      return SaveResult::ChangedElsewhere;
    case FileError::DeletedElsewhere:
      return SaveResult::DeletedElsewhere;
    default:
      stop_dialog(screen, file.error_message());
      return SaveResult::Failed;
  }
}

// For reread(): the record `seen` names, as `file` has it now, into buf, and seen becomes this
// read. False when it could not be read (gone; or failed, which the stop dialog shows).
template <class File, class Record>
bool read_again(Screen& screen, File& file, typename File::Seen& seen, Record& buf) {
  if (!file.get(seen.recno, buf)) {
    stop_if_failed(screen, file);
    return false;
  }
  seen = file.seen();
  return true;
}

enum class FormEnd { Saved, Cancelled };

class FormHandler {
 public:
  virtual ~FormHandler() = default;
  // The screen's own keys, taken before each wait besides Shift-Enter and Shift-Esc.
  virtual std::vector<KeyCode> keys() { return {}; }
  // Called before each wait, after the message line was shown (status lines, hints...).
  virtual void before_wait() {}
  // A taken key the screen handles itself (F7 preview, Up back one field...): return true and
  // the protocol does nothing more for this wait (no action text, no check). The cursor stays
  // on the field unless the handler selects another. Return false to treat the key as
  // completing the field: action text, the field's check, then on to the next field.
  virtual bool special(const Accepted&) { return false; }
  // The check of an entry field completed with key (Shift-Enter runs it with key::ShiftEnter;
  // for a repeated entry it runs once per repetition with the index variable set).
  virtual Check check(int /*field*/, KeyCode /*key*/) { return Check::pass(); }
  // The save stop was reached (ACTION_ADD, ACTION_CHANGE or ACTION_DELETE). Unless it returns
  // Close or Stay, the variables must hold what the user typed again (the protocol shows them).
  virtual SaveResult save() = 0;
  // After ChangedElsewhere: the record as the file has it now into the form's variables, and
  // the next save checked against this read. False when it could not be read (gone since).
  virtual bool reread() { return false; }
  // The form is left without saving (Shift-Esc, Esc at the first stop).
  virtual void cancelled() {}
};

struct FormLayout {
  int first_stop = 1;   // the first hidden stop
  int save_stop = 0;    // the last hidden stop (save)
  int delete_stop = 0;  // the delete confirmation stop (0: none)
  int message_row = 0;  // the message line (window-relative; 0: none), 30 wide
  int message_col = 0;
  int message_width = 30;
  Attr message_attr = 0;      // 0: the window's attribute
  bool up_goes_back = false;  // take Up: take in the field and go back one field (not from the first)
};

// Edits the record on the form until it is saved and closed or cancelled. ACTION selects the
// mode and is set to ACTION_DONE when a save closes the form; MESSAGE is shown before each wait
// and set to the action text after it.
FormEnd update_record(Form& form, const FormLayout& layout, FormHandler& handler, std::int16_t& ACTION,
                      Text<30>& MESSAGE);

}  // namespace rostella
