// PARMS: the Selection screen. Edits the selection category, the report title and the month
// and year range of the settings record, and rewrites SETUP.FIL when the user saves.
#include <string>

#include "procedures/catalogue.hpp"
#include "rules/selection_rules.hpp"
#include "screen/form.hpp"
#include "screen/stop_dialog.hpp"
#include "screen/update_protocol.hpp"
#include "system/colours.hpp"
#include "system/settings_save.hpp"

namespace rostella {
namespace {

// Field numbers, in declaration order.
constexpr int kFirst = 1, kCategory = 2, kTitle = 3, kFromMonth = 4, kToMonth = 5, kFromYear = 6, kSave = 7;

class SelectionHandler final : public FormHandler {
 public:
  SelectionHandler(App& app, Form& form, Text<30>& description)
      : app_(app), form_(form), description_(description), saving_(app) {}

  std::vector<KeyCode> keys() override { return {key::F6}; }

  void before_wait() override {
    description_ = CAT_LKUP(app_);
    form_.refresh_displays();
  }

  bool special(const Accepted& a) override {
    if (a.key != key::F6) return false;
    if (a.field != kCategory) return true;  // F6 looks up categories only from the category field
    form_.take_in_all();
    const bool picked = pick_category(app_, app_.set.SET_CATEGORY);
    form_.display_fields(kCategory);
    form_.select(picked ? kTitle : kCategory);
    return true;
  }

  Check check(int field, KeyCode) override {
    switch (field) {
      case kCategory: {
        if (app_.set.SET_CATEGORY.blank()) return Check::pass();
        CatRecord probe;
        probe.CAT_CODE = app_.set.SET_CATEGORY;
        if (app_.cats_file.get(CatKey::Code, probe)) return Check::pass();
        stop_if_failed(app_.screen, app_.cats_file);  // a read that failed says so first
        return Check::fail();
      }
      case kFromMonth:
        return selection_month_valid(app_.set.SET_FROM_MONTH) ? Check::pass() : Check::fail();
      case kToMonth:
        return selection_month_valid(app_.set.SET_TO_MONTH) ? Check::pass() : Check::fail();
      case kFromYear:
        return selection_year_valid(app_.set.SET_FROM_YEAR) ? Check::pass() : Check::fail();
      default:
        return Check::pass();
    }
  }

  SaveResult save() override { return saving_.save(); }
  bool reread() override { return saving_.reread(); }

 private:
  App& app_;
  Form& form_;
  Text<30>& description_;
  SettingsSave saving_;
};

}  // namespace

void PARMS(App& app) {
  Window win(app.screen, {.rows = 13,
                          .cols = 73,
                          .attr = kAlertAttr,
                          .frame = Frame::Double,
                          .title = "Selection",
                          .title_col = 5});
  win.hide_cursor();

  // What is stored, not changes made in memory elsewhere. A failed read leaves the record in
  // memory as it was.
  app.reread_settings();

  Text<30> description;
  Form f(win);
  f.text(3, 5, "Category:");
  f.text(4, 9, "(Press F6 to select Category, use spaces for All Names)");
  f.text(6, 5, "Title (Reports, Labels):");
  f.text(8, 5, "Date reports, Date deletes:  Starting Month:");
  f.text(8, 55, "Final Month:");
  f.text(9, 34, "Starting Year (optional):");
  f.separator(11);
  f.text(12, 3, "F1 Help");
  f.text(12, 15, "F6 Categories");
  f.text(12, 33, "Shift<Enter> Update");
  f.text(12, 57, "Shift<Esc> Quit");
  f.display(3, 27, description);
  f.numbered(kFirst).stop();
  f.numbered(kCategory).entry(3, 15, app.set.SET_CATEGORY,
                              Entry().upper().overwrite().auto_exit().help("SET_CAT"));
  f.numbered(kTitle).entry(6, 30, app.set.SET_TITLE, Entry().help("SET_TITL"));
  f.numbered(kFromMonth)
      .entry(8, 50, Binding::number(app.set.SET_FROM_MONTH, 2),
             Entry().overwrite().auto_exit().help("SET_MO"));
  f.numbered(kToMonth).entry(8, 68, Binding::number(app.set.SET_TO_MONTH, 2),
                             Entry().overwrite().auto_exit().help("SET_MO"));
  f.numbered(kFromYear).entry(9, 60, app.set.SET_FROM_YEAR, Entry().overwrite().help("SET_YR"));
  f.numbered(kSave).stop();
  f.open();

  // The form protocol runs on an ACTION and a message line of its own: the Selection screen
  // has no message line, and whatever ACTION the caller holds must not make it a delete form.
  std::int16_t action = ACTION_CHANGE;
  Text<30> message;
  SelectionHandler handler(app, f, description);
  const FormLayout layout{.first_stop = kFirst, .save_stop = kSave, .up_goes_back = true};
  if (update_record(f, layout, handler, action, message) == FormEnd::Saved) app.ACTION = ACTION_DONE;
}

}  // namespace rostella
