// MENU: the main menu bar, today's date and weekday, the date-alarm text and the quit request.
#include <string>

#include "procedures/catalogue.hpp"
#include "procedures/narrowing.hpp"
#include "screen/form.hpp"
#include "shell/shell.hpp"
#include "system/colours.hpp"

namespace rostella {

namespace {

enum Item { kNames = 1, kCategories, kViews, kSelection, kPrinting, kDates, kUtilities };

MenuLayout main_menu_bar() {
  MenuLayout m;
  m.items = {
      {2, 5, " Names ", " Show names; add, change, or delete", 0},
      {2, 13, " Categories ", " Show Categories; add, change, or delete", 0},
      {2, 26, " Views ", " Display by category, analyze, text search", 0},
      {2, 34, " Selection ", " Choose which names to PRINT/VIEW; Rept Titles", 0},
      {2, 46, " Printing ", " Reports, labels, calendar, rolodex, envelopes", 0},
      {2, 57, " Dates ", " Show dates; update, add *Date only*", 0},
      {2, 65, " Utilities ", " Setup, Mail Merge, Import/Export, Mass Change", 0},
  };
  m.help_row = 4;
  m.help_col = 15;
  m.help_width = 47;
  return m;
}

void call_item(App& app, int item) {
  switch (item) {
    case kNames:
      SHOW_NME(app);
      break;
    case kCategories:
      SHOW_CAT(app);
      break;
    case kSelection:
      PARMS(app);
      break;
    case kViews:
      VEW_MENU(app);
      break;
    case kDates:
      SHOW_DAT(app);
      break;
    case kUtilities:
      UTL_MENU(app);
      break;
    case kPrinting:
      RPT_MENU(app);
      break;
    default:
      break;
  }
}

}  // namespace

void MENU(App& app) {
  // The date alarm runs once per run, before the menu opens, and hands its text over in MESSAGE.
  app.MESSAGE = ALARM_CK(app);

  Text<15> alarm;
  std::int32_t today = app.today();

  Window win(app.screen, {.rows = 25, .cols = 80, .attr = kPlainAttr});
  Form f(win, "MENU");
  const int bar = f.menu(main_menu_bar());
  f.text(5, 2, "F1 Help" + std::string(63, ' ') + "Esc Quit");
  f.display(6, 32, alarm);
  f.text(25, 1, "ROSTELLA 1.1");
  f.display(25, 58, Binding::long_date(today));
  f.display(25, 71, Binding::computed([&today] { return std::string(DAY_NAMES[weekday(today)]); }, 9));
  f.open();
  f.hide_cursor();
  f.beep();
  alarm = app.MESSAGE;
  app.MESSAGE.clear();

  for (;;) {
    today = app.today();
    f.refresh_displays();
    // What a visit to a menu item may have set up for one operation ends with it.
    end_narrowing(app);
    app.STATUS_MESSAGE.clear();
    // Back from a list or an output that went through many records: what the files cached for
    // it goes back to the system while the menu waits.
    if (StoreSettings::release_at_menu) app.release_memory();

    f.take_keys({key::ShiftEsc, key::Esc, key::F5, key::F6, key::F9});
    const Accepted a = f.accept();
    switch (a.key) {
      case key::F5:
        SHOW_DAT(app);
        break;
      case key::F6:
        SHOW_CAT(app);
        break;
      case key::F9:
        PARMS(app);
        break;
      case key::Esc:
      case key::ShiftEsc:
        app.QUIT_ANSWER = std::string(1, QUIT_ASK_NOW);
        ESC_CHEK(app);
        if (app.QUIT_ANSWER == "Y") return;
        break;
      default:
        if (a.field == bar) {
          alarm.clear();
          app.NAME_LIST_MODE = NAME_LIST_ALL;
          call_item(app, a.item);
        }
        break;
    }
    f.select(bar);
  }
}

}  // namespace rostella
