// UPDT_NME: the name form. Adds names in a loop (optionally keeping the previous name's company,
// address and categories), or changes or deletes the one name in the buffer. The form protocol
// is the engine's; this file gives the screen, the checks, the skips and the save.
#include <string>

#include "procedures/catalogue.hpp"
#include "rules/name_rules.hpp"
#include "screen/form.hpp"
#include "screen/stop_dialog.hpp"
#include "screen/update_protocol.hpp"
#include "system/colours.hpp"

namespace rostella {
namespace {

constexpr std::string_view kCategoryHint = "Press F6 to select Categories";

// Field numbers, in the order the form declares them.
enum Field : int {
  kFirstStop = 1,
  kTitle,
  kFirst,
  kLast,
  kCompany,
  kAddr1,
  kAddr2,
  kCity,
  kState,
  kZip,
  kCountry,
  kWork,
  kExt,
  kFax,
  kHome,
  kOther,
  kCats,
  kSaveStop,
  kDeleteStop,
};

class NameForm final : public FormHandler {
 public:
  // seen: the name to change or delete as the caller read it (for an add, nothing).
  NameForm(App& app, Form& form, Text<29>& hint, Text<15>& added_text, std::int32_t& shown_changed,
           NamesFile::Seen seen)
      : app_(app),
        form_(form),
        hint_(hint),
        added_text_(added_text),
        shown_changed_(shown_changed),
        seen_(std::move(seen)) {}

  int cat_index = 1;
  int added = 0;
  NameKeys last_added;

  std::vector<KeyCode> keys() override { return {key::F4, key::F6, key::F7, key::F10}; }

  void before_wait() override {
    // The hint belongs to the category cells; any field before them drops it.
    if (form_.current() < kCats) hint_.clear();
    form_.refresh_displays();
  }

  bool special(const Accepted& a) override {
    if (a.key == key::F7) {
      form_.take_in_all();
      ADDR_FMT(app_);
      return true;
    }
    if (a.key == key::F10) {
      // The name as it stands on the form is dialled; the cursor stays where it was.
      form_.take_in_all();
      AUTODIAL(app_);
      return true;
    }
    return false;
  }

  Check check(int field, KeyCode k) override {
    const bool skip = k == key::F4;
    switch (field) {
      case kTitle:
        return skip ? Check::go(kCompany) : Check::pass();
      case kLast:
        if (auto m = check_last_name(app_.nam)) return Check::fail(std::string(*m));
        return skip ? Check::go(kAddr1) : Check::pass();
      case kCompany:
        if (auto m = check_company(app_.nam)) return Check::fail(std::string(*m));
        return Check::pass();
      case kAddr1:
        return skip ? Check::go(kCity) : Check::pass();
      case kCity:
        return skip ? Check::go(kCountry) : Check::pass();
      case kCountry:
        if (!app_.nam.NAM_COUNTRY.blank()) {
          app_.LAYOUT_CODE = LAYOUT_LABEL;
          FMT_LABL(app_);
          if (app_.ADDR_OVERFLOW) return Check::fail("Too many address lines");
        }
        return Check::pass();
      case kWork:
        return skip ? Check::go(kHome) : Check::pass();
      case kHome:
        if (!skip) return Check::pass();
        hint_ = kCategoryHint;
        cat_index = 1;
        return Check::go(kCats);
      case kOther:
        hint_ = kCategoryHint;
        cat_index = 1;
        return Check::pass();
      case kCats:
        return check_category(k);
      default:
        return Check::pass();
    }
  }

  SaveResult save() override {
    app_.nam.NAM_CHANGED = app_.today();
    FIX_KEYS(app_);
    NamesFile& file = app_.names_file;
    bool ok = true;
    if (app_.ACTION == ACTION_ADD) {
      ok = file.add(app_.nam);
    } else {
      // The name the caller read, whatever was read since, and only if it is still stored so.
      ok = app_.ACTION == ACTION_CHANGE ? file.put(app_.nam, seen_) : file.remove(seen_);
    }
    if (!ok) {
      // Nothing was stored: the form keeps what was typed (an add uncounted).
      undo_substitutions(app_.nam);
      return write_failed(app_.screen, file);
    }
    if (app_.ACTION != ACTION_ADD) return SaveResult::Close;

    hint_.clear();
    last_added = stored_keys(app_.nam);
    // The next name starts from what was typed, not from the copies made for the keys.
    undo_substitutions(app_.nam);
    if (app_.set.SET_REUSE_DATA == "Y") {
      form_.erase(kTitle, kLast);
      form_.erase(kWork, kOther);
    } else {
      form_.erase(kTitle, kCats);
      for (auto& c : app_.nam.NAM_CATS) c.clear();
    }
    app_.nam.NAM_NOLAST = 0;
    app_.nam.NAM_NOCOMP = 0;
    ++added;
    added_text_ = "# Added: " + std::to_string(added);
    cat_index = 1;
    form_.display_all();
    form_.select(kTitle);
    return SaveResult::Stay;
  }

  bool reread() override {
    if (!read_again(app_.screen, app_.names_file, seen_, app_.nam)) return false;
    undo_substitutions(app_.nam);
    shown_changed_ = app_.nam.NAM_CHANGED;
    return true;
  }

 private:
  Check check_category(KeyCode k) {
    Text<4>& cell = app_.nam.NAM_CATS[static_cast<std::size_t>(cat_index - 1)];
    if (k == key::F6) {
      form_.take_in_all();
      const bool chosen = pick_category(app_, cell);
      form_.display_fields(kCats);
      // Nothing chosen: stay on the cell. A chosen code needs no second look-up.
      return chosen ? Check::pass() : Check::go(kCats);
    }
    if (!cell.blank()) {
      app_.cat.CAT_CODE = cell;
      if (!app_.cats_file.get(CatKey::Code, app_.cat))
        return stop_if_failed(app_.screen, app_.cats_file) ? Check::fail()
                                                           : Check::fail("Category not on file");
    }
    return k == key::F4 ? Check::go(kSaveStop) : Check::pass();
  }

  App& app_;
  Form& form_;
  Text<29>& hint_;
  Text<15>& added_text_;
  std::int32_t& shown_changed_;
  NamesFile::Seen seen_;
};

}  // namespace

void UPDT_NME(App& app) {
  Text<15> added_text;
  Text<29> hint;
  app.STATUS_MESSAGE.clear();
  const NamesFile::Seen seen = app.ACTION == ACTION_ADD ? NamesFile::Seen{} : app.names_file.seen();
  if (app.ACTION == ACTION_DELETE && DEL_EDIT(app)) return;
  if (app.ACTION == ACTION_ADD)
    for (auto& c : app.nam.NAM_CATS) c.clear();
  std::int32_t shown_changed = app.ACTION == ACTION_ADD ? app.today() : app.nam.NAM_CHANGED;

  Window win(app.screen,
             {.rows = 24, .cols = 80, .attr = kFormAttr, .frame = Frame::Double, .row = 1, .col = 1});
  Form f(win, "UP_NAME");
  f.separator(4);
  f.separator(21);
  f.display(2, 3, added_text);
  f.text(2, 35, "Update Name");
  f.text(2, 54, "Last Changed:");
  f.display(2, 68, Binding::long_date(shown_changed));
  f.text(6, 4, "Mr/Mrs/Ms/etc:");
  f.text(6, 38, "First Name(s):");
  f.text(7, 42, "Last Name:");
  f.text(9, 6, "Company:");
  f.text(11, 6, "Address:");
  f.text(13, 9, "City:");
  f.text(13, 35, "State/Province:");
  f.text(13, 57, "Zip/Code:");
  f.text(14, 6, "Country:");
  f.display(15, 34, Binding::text(app.STATUS_MESSAGE, 20));
  f.text(16, 4, "PHONES  Work:");
  f.text(16, 35, "Ext:");
  f.text(16, 52, "Fax:");
  f.text(17, 12, "Home:");
  f.text(17, 50, "Other:");
  f.display(19, 16, hint);
  f.text(20, 4, "Categories:");
  f.text(22, 6, "F1 Help");
  f.text(22, 19, std::string{box::kArrowDown, box::kArrowUp});
  f.text(22, 22, "Select");
  f.text(22, 37, "Shift<Enter> Update");
  f.text(22, 61, "Shift<Esc> Quit");
  f.text(23, 6, "F4 Skip");
  f.text(23, 37, "F7 Show Formats");
  f.text(23, 61, "F10 Dial");

  f.set_entry_attr(kEntryAttr);
  NameRecord& n = app.nam;
  f.numbered(kFirstStop).stop();
  f.numbered(kTitle).entry(6, 19, n.NAM_TITLE);
  f.numbered(kFirst).entry(6, 53, n.NAM_FIRST);
  f.numbered(kLast).entry(7, 53, n.NAM_LAST);
  f.numbered(kCompany).entry(9, 15, n.NAM_COMPANY);
  f.numbered(kAddr1).entry(11, 15, n.NAM_ADDR1);
  f.numbered(kAddr2).entry(12, 15, n.NAM_ADDR2);
  f.numbered(kCity).entry(13, 15, n.NAM_CITY);
  f.numbered(kState).entry(13, 51, n.NAM_STATE, Entry().overwrite().auto_exit());
  f.numbered(kZip).entry(13, 67, n.NAM_ZIP, Entry().upper());
  f.numbered(kCountry).entry(14, 15, n.NAM_COUNTRY);
  f.numbered(kWork).entry(16, 18, n.NAM_WORK);
  f.numbered(kExt).entry(16, 40, n.NAM_EXT);
  f.numbered(kFax).entry(16, 57, n.NAM_FAX);
  f.numbered(kHome).entry(17, 18, n.NAM_HOME);
  f.numbered(kOther).entry(17, 57, n.NAM_OTHER);
  NameForm handler(app, f, hint, added_text, shown_changed, seen);
  f.numbered(kCats).repeated(20, 16, 7, n.NAM_CATS, handler.cat_index, Entry().upper());
  f.numbered(kSaveStop).stop();
  f.numbered(kDeleteStop).confirm_stop();

  const FormLayout layout{.first_stop = kFirstStop,
                          .save_stop = kSaveStop,
                          .delete_stop = kDeleteStop,
                          .message_row = 3,
                          .message_col = 26,
                          .up_goes_back = true};
  const FormEnd end = update_record(f, layout, handler, app.ACTION, app.MESSAGE);

  if (end == FormEnd::Cancelled && handler.added > 0) {
    app.ACTION = ACTION_DONE;
    load_keys(app.nam, handler.last_added);
  }
}

}  // namespace rostella
