// UTL_MENU: the "Utilities" window: the two setup screens and the bulk operations on the
// selected names, narrowed like the Printing window's outputs by a range of names (F2), a scan
// (F3) or one tied name (F5). Marks and the scan apply to one operation: they are cleared after
// every item run here.
#include <string>

#include "screen/form.hpp"
#include "screen/update_protocol.hpp"
#include "system/catalogue.hpp"
#include "system/colours.hpp"
#include "system/narrowing.hpp"

namespace rostella {

namespace {

enum Item {
  kSetup1 = 1,
  kSetup2,
  kMailMerge,
  kExport,
  kImport,
  kChangeCategories,
  kNameDeletes,
  kAddDates,
  kDateDeletes,
  kNoteDeletes,
};

MenuLayout utilities_menu() {
  MenuLayout m;
  m.vertical = true;
  m.items = {
      {8, 18, "setup 1", "", '1'},          {9, 18, "setup 2", "", '2'},       {11, 18, "Mail merge", "", 'M'},
      {12, 18, "Export", "", 'E'},          {13, 18, "Import", "", 'I'},       {15, 18, "Change categorys", "", 'C'},
      {16, 18, "Name deletes", "", 'N'},    {18, 18, "Add dates", "", 'A'},    {19, 18, "Date deletes", "", 'D'},
      {20, 18, "nOte deletes", "", 'O'},
  };
  return m;
}

}  // namespace

void UTL_MENU(App& app) {
  Window win(app.screen, {.rows = 25, .cols = 50, .attr = kFormAttr, .frame = Frame::Double, .title = "Utilities",
                          .title_col = 5});
  Form f(win, "UTL_MENU");
  std::string status, description;
  f.display(2, 17, Binding::text(status, 32));
  show_selection(f, app, 3, 4, 11, description);
  f.frame_box(7, 14, 21, 36);  // the items
  f.text(19, 16, "*");
  f.text(20, 16, "*");
  const int menu = f.menu(utilities_menu());
  f.text(23, 4, "F1 Help");
  f.text(23, 17, std::string{box::kArrowDown, box::kArrowUp} + " Select");
  f.text(23, 38, "Esc Quit");
  f.text(24, 4, "F2 Start/Stop   F3 Scan Names   F5 Date Name");
  f.open();
  f.hide_cursor();

  for (;;) {
    // Any screen called from here may have changed the settings.
    app.setup_file.read(app.set);
    description = CAT_LKUP(app);
    // The status text: the narrowing in force, else what the last operation left there.
    app.STATUS_MESSAGE = narrowing_status(app, app.STATUS_MESSAGE.view());
    status = centred(app.STATUS_MESSAGE.view(), 32);
    f.refresh_displays();
    f.set_menu_item(menu, 1);
    f.select(menu);
    f.clear_keys();
    f.take_keys({key::F2, key::F3, key::F5, key::F9, key::Esc, key::ShiftEsc});
    const Accepted a = f.accept();
    if (narrowing_key(app, a.key)) {
      if (a.key == key::F9) app.STATUS_MESSAGE.clear();
      continue;
    }
    switch (a.key) {
      case key::Esc:
      case key::ShiftEsc:
        return;
      case key::F3:  // the scan definition: a beep
        f.beep();
        continue;
      default:
        break;
    }
    if (a.field != menu) continue;

    const bool built = a.item == kSetup1 || a.item == kSetup2 || a.item == kAddDates || a.item == kDateDeletes ||
                       a.item == kNoteDeletes;
    if (!built) {  // the bulk operations still to come: a beep
      f.beep();
      continue;
    }
    // The items that open no screen of their own say that they are at work.
    if (a.item != kAddDates) {
      status = centred("Working...", 32);
      f.refresh_displays();
      app.screen.present();
    }
    switch (a.item) {
      case kSetup1:
        SETUP(app);
        app.STATUS_MESSAGE.clear();  // the setup screens leave no result to show
        break;
      case kSetup2:
        SETUP_3(app);
        app.STATUS_MESSAGE.clear();
        break;
      case kAddDates:
        MASS_DTE(app);
        break;
      default:
        app.NAME_LIST_MODE = a.item == kDateDeletes ? NAME_LIST_DATE_DELETES : NAME_LIST_NOTE_DELETES;
        DATE_DEL(app);
        break;
    }
    end_narrowing(app);
  }
}

}  // namespace rostella
