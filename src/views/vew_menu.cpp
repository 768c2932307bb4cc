// VEW_MENU: the "Views" window: the selected names, their dates and notes, and the calendar, on
// the screen, the category analysis and the name scan. It shows the selection category and what
// the last operation left in STATUS_MESSAGE, which it leaves as it is: a result stays on show
// until something else changes it.
#include <string>

#include "procedures/catalogue.hpp"
#include "screen/form.hpp"
#include "system/colours.hpp"

namespace rostella {

namespace {

enum Item { kNames = 1, kDates, kCalendar, kNotes, kAnalyze, kScanNames };

MenuLayout views_menu() {
  MenuLayout m;
  m.vertical = true;
  m.items = {
      {8, 13, "Names", "", 'N'},  {9, 13, "Dates", "", 'D'},    {10, 13, "Calendar", "", 'C'},
      {11, 13, "nOtes", "", 'O'}, {12, 13, "Analyze", "", 'A'}, {13, 13, "Scan names", "", 'S'},
  };
  return m;
}

}  // namespace

void VEW_MENU(App& app) {
  // Below the main menu's help line, which still tells what the window is for.
  Window win(app.screen, {.rows = 17,
                          .cols = 34,
                          .attr = kFormAttr,
                          .frame = Frame::Double,
                          .row = 7,
                          .col = 24,
                          .title = "Views",
                          .title_col = 5});
  Form f(win, "VW_MENU");
  std::string status, description;
  f.display(2, 3, Binding::text(status, 30));
  f.text(3, 11, "Category:");
  f.display(3, 21, app.set.SET_CATEGORY);
  f.display(4, 3, Binding::text(description, 30));
  f.text(5, 5, "(change with");
  f.text(5, 18, "F9", kHighlightAttr);
  f.text(5, 21, "Selection)");
  // The box of the items, columns 9 to 26.
  f.frame_box(7, 9, 14, 26);
  const int menu = f.menu(views_menu());
  f.text(16, 4, "F1 Help");
  f.text(16, 22, "Esc Quit");
  f.open();
  f.hide_cursor();
  f.set_menu_item(menu, kNames);

  for (;;) {
    // The selection may have been changed meanwhile, here (F9) or by a screen called from here.
    app.reread_settings();
    description = centred(CAT_LKUP(app), 30);
    status = centred(app.STATUS_MESSAGE.view(), 30);
    f.refresh_displays();
    f.select(menu);
    f.clear_keys();
    f.take_keys({key::F9, key::Esc, key::ShiftEsc});
    const Accepted a = f.accept();
    switch (a.key) {
      case key::Esc:
      case key::ShiftEsc:
        return;
      case key::F9:
        PARMS(app);
        continue;
      default:
        break;
    }
    if (a.field != menu) continue;

    switch (a.item) {
      case kNames:
        app.NAME_LIST_MODE = NAME_LIST_SELECTED;
        SHOW_NME(app);
        break;
      case kDates:
        app.DATE_VIEW_MODE = DATE_VIEW_SELECTED_DATES;
        SHOW_DTE(app);
        break;
      case kCalendar:
        SHOW_CAL(app);
        break;
      case kNotes:
        app.DATE_VIEW_MODE = DATE_VIEW_SELECTED_NOTES;
        SHOW_DTE(app);
        break;
      case kAnalyze:
        ANAL_CAT(app);
        break;
      case kScanNames:
        SCAN_SET(app);
        // A scan runs when a date or a place to look in was given.
        if (app.SCAN_AFTER > 0 || app.SCAN_ON == 1) SCAN_NME(app);
        break;
      default:
        break;
    }
  }
}

}  // namespace rostella
