// The add/change/delete protocol of the record forms (update_record) and its message line.
#include "screen/update_protocol.hpp"

#include <algorithm>

namespace rostella {

std::string_view action_text(int action) {
  switch (action) {
    case ACTION_ADD:
      return kRecordWillBeAdded;
    case ACTION_CHANGE:
      return kRecordWillBeChanged;
    case ACTION_DELETE:
      return kPressEnterToDelete;
    default:
      return {};
  }
}

namespace {

bool checked_kind(FieldKind k) {
  return k == FieldKind::Entry || k == FieldKind::Repeated || k == FieldKind::TextBlock;
}

// Runs the checks of one field: of a repeated entry, repetitions first to last (first 0: from the
// first one; last 0: to the last one). Returns false on the first failure, after beeping, setting
// MESSAGE and selecting the field.
bool check_field(Form& form, FormHandler& h, int field, KeyCode k, int first, int last, Text<30>& MESSAGE,
                 int& go) {
  const int reps = form.field_kind(field) == FieldKind::Repeated ? form.repeat_count(field) : 0;
  const int from = reps == 0 ? 0 : (first > 0 ? first : 1);
  const int to = reps == 0 ? 0 : (last > 0 ? last : reps);
  for (int i = from; i <= to; ++i) {
    if (reps > 0) form.set_repeat_index(field, i);
    Check c = form.valid(field, i) ? h.check(field, k) : Check::fail();
    if (c.failed()) {
      form.beep();
      if (!c.message.empty()) MESSAGE = c.message;
      form.select(field);
      if (reps > 0) form.set_repeat_index(field, i);
      return false;
    }
    if (c.kind == Check::Kind::Go) go = c.field;
  }
  return true;
}

}  // namespace

FormEnd update_record(Form& form, const FormLayout& layout, FormHandler& h, std::int16_t& ACTION,
                      Text<30>& MESSAGE) {
  Window& win = form.window();
  form.open();
  const std::vector<KeyCode> own = h.keys();

  // Saves; true when the form is done. A write that did not go through goes back to `retry`,
  // the field the save was asked for from, so the same key tries again.
  auto save = [&](int retry) -> bool {
    const SaveResult r = h.save();
    switch (r) {
      case SaveResult::Close:
        ACTION = ACTION_DONE;
        return true;
      case SaveResult::Stay:
        return false;
      case SaveResult::Failed:
        break;
      case SaveResult::ChangedElsewhere:
      case SaveResult::DeletedElsewhere: {
        form.beep();
        const bool shown_anew = r == SaveResult::ChangedElsewhere && h.reread();
        MESSAGE = file_error_text(shown_anew ? FileError::ChangedElsewhere : FileError::DeletedElsewhere);
        break;
      }
    }
    form.display_all();
    form.refresh_displays();
    form.select(retry);
    return false;
  };

  bool first_pass = true;
  for (;;) {
    if (layout.message_row > 0)
      win.write(layout.message_row, layout.message_col, centred(MESSAGE.view(), layout.message_width),
                layout.message_attr ? layout.message_attr : win.attr());
    form.clear_keys();
    form.take_keys({key::ShiftEnter, key::ShiftEsc});
    for (KeyCode k : own) form.take_key(k);
    if (layout.up_goes_back) form.take_key(key::Up);
    h.before_wait();

    const Accepted a = form.accept();

    if (a.key == key::ShiftEsc) {
      h.cancelled();
      return FormEnd::Cancelled;
    }
    // Up goes back one field, except at the delete confirmation, where only Enter goes on (the
    // field before it is the save stop, which would delete without asking).
    if (layout.up_goes_back && a.key == key::Up && a.field != layout.delete_stop &&
        std::find(own.begin(), own.end(), key::Up) == own.end()) {
      form.take_in(a.field);
      if (a.field - 1 > layout.first_stop)
        form.select(a.field - 1);
      else
        form.select(a.field);
      continue;
    }
    if (h.special(a)) continue;

    // The first pass is the first stop, completed as the form opens: the first wait shows what
    // the caller left in MESSAGE, and the action text follows the user's first key.
    if (!first_pass) MESSAGE = action_text(ACTION);
    first_pass = false;

    if (a.field == layout.first_stop) {
      if (a.key == key::Esc) {
        h.cancelled();
        return FormEnd::Cancelled;
      }
      if (ACTION == ACTION_DELETE && layout.delete_stop > 0) form.select(layout.delete_stop);
      continue;
    }
    if (layout.delete_stop > 0 && a.field == layout.delete_stop) {
      if (a.key == key::Enter || a.key == key::ShiftEnter) {
        if (save(layout.delete_stop)) return FormEnd::Saved;
      } else {
        form.beep();
        form.select(layout.delete_stop);
      }
      continue;
    }
    if (a.field == layout.save_stop) {
      // Reached by completing the last field: a failed write goes back to it.
      if (save(std::max(layout.first_stop + 1, layout.save_stop - 1))) return FormEnd::Saved;
      continue;
    }
    if (a.key == key::ShiftEnter) {
      form.take_in_all();
      bool ok = true;
      for (int n = a.field; ok && n < layout.save_stop; ++n) {
        if (!checked_kind(form.field_kind(n))) continue;
        int go = 0;
        // The repetition being edited and those after it; earlier ones were checked on completion.
        const int index = n == a.field && form.field_kind(n) == FieldKind::Repeated ? a.item : 0;
        ok = check_field(form, h, n, key::ShiftEnter, index, 0, MESSAGE, go);
      }
      if (ok && save(a.field)) return FormEnd::Saved;
      continue;
    }
    if (!checked_kind(form.field_kind(a.field))) continue;
    int go = 0;
    if (!check_field(form, h, a.field, a.key, a.item, a.item, MESSAGE, go)) continue;
    if (go > 0)
      form.select(go);
    else if (a.key != key::Enter && form.taken(a.key))
      form.advance();
  }
}

}  // namespace rostella
