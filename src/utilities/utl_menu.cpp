// UTL_MENU: the "Utilities" window: the two setup screens and the bulk operations on the
// selected names, narrowed like the Printing window's outputs by a range of names (F2), a scan
// (F3) or one tied name (F5). Marks and the scan apply to one operation: they are cleared after
// every item run here.
#include <string>

#include "screen/form.hpp"
#include "screen/update_protocol.hpp"
#include "system/catalogue.hpp"
#include "system/colours.hpp"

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

MenuSpec utilities_menu() {
  MenuSpec m;
  m.vertical = true;
  m.items = {
      {8, 18, "setup 1", "", '1'},          {9, 18, "setup 2", "", '2'},       {11, 18, "Mail merge", "", 'M'},
      {12, 18, "Export", "", 'E'},          {13, 18, "Import", "", 'I'},       {15, 18, "Change categorys", "", 'C'},
      {16, 18, "Name deletes", "", 'N'},    {18, 18, "Add dates", "", 'A'},    {19, 18, "Date deletes", "", 'D'},
      {20, 18, "nOte deletes", "", 'O'},
  };
  return m;
}

// The status text: the range marked in the name list, then whether a scan is in force.
void build_status(App& app) {
  if (app.RANGE_STATE > 0) app.STATUS_MESSAGE = app.RANGE_LABEL;
  if (app.SCAN_AFTER > 0 || app.SCAN_ON == 1) app.STATUS_MESSAGE = app.STATUS_MESSAGE.clipped() + "   Scan Names";
}

}  // namespace

void UTL_MENU(App& app) {
  Window win(app.screen, {.rows = 25, .cols = 50, .attr = kFormAttr, .frame = Frame::Double, .title = "Utilities",
                          .title_col = 5});
  Form f(win, "UTL_MENU");
  std::string status, description;
  f.display(2, 17, Binding::text(status, 32));
  f.text(3, 4, "Category:");
  f.display(3, 14, app.set.SET_CATEGORY);
  f.display(3, 20, Binding::text(description, 30));
  f.text(4, 4, "*");
  f.text(4, 6, "Months:");
  f.display(4, 14, Binding::number(app.set.SET_FROM_MONTH, 2));
  f.text(4, 17, "to");
  f.display(4, 20, Binding::number(app.set.SET_TO_MONTH, 2));
  f.text(4, 24, "Year:");
  f.display(4, 30, app.set.SET_FROM_YEAR);
  f.text(5, 11, "(change above with");
  f.text(5, 30, "F9", kHighlightAttr);
  f.text(5, 33, "Selection)");
  // The box of the items, columns 14 to 36.
  f.text(7, 14, std::string(1, box::kSingleTL) + std::string(21, box::kSingleH) + box::kSingleTR);
  f.text_down(8, 14, std::string(1, box::kSingleV), 13);
  f.text_down(8, 36, std::string(1, box::kSingleV), 13);
  f.text(21, 14, std::string(1, box::kSingleBL) + std::string(21, box::kSingleH) + box::kSingleBR);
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
    build_status(app);
    status = centred(app.STATUS_MESSAGE.view(), 32);
    f.refresh_displays();
    f.set_menu_item(menu, 1);
    f.select(menu);
    f.clear_keys();
    f.take_keys({key::F2, key::F3, key::F5, key::F9, key::Esc, key::ShiftEsc});
    const Accepted a = f.accept();
    switch (a.key) {
      case key::Esc:
      case key::ShiftEsc:
        return;
      case key::F2:
        app.NAME_LIST_MODE = NAME_LIST_START_STOP;
        SHOW_NME(app);
        continue;
      case key::F5:
        app.NAME_LIST_MODE = NAME_LIST_DATE_NAME;
        SHOW_NME(app);
        continue;
      case key::F9:
        PARMS(app);
        app.RANGE_STATE = RANGE_NONE;
        app.STATUS_MESSAGE.clear();
        continue;
      case key::F3:  // the scan definition: a beep
        f.beep();
        continue;
      default:
        break;
    }
    if (a.field != menu) continue;

    switch (a.item) {
      case kSetup1:
      case kSetup2:
        break;
      default:  // the bulk operations: a beep
        f.beep();
        continue;
    }
    status = centred("Working...", 32);
    f.refresh_displays();
    app.screen.present();
    if (a.item == kSetup1)
      SETUP(app);
    else
      SETUP_3(app);
    app.STATUS_MESSAGE.clear();  // the setup screens leave no result to show
    app.RANGE_STATE = RANGE_NONE;
    app.SCAN_AFTER = 0;
    app.SCAN_ON = 0;
  }
}

}  // namespace rostella
