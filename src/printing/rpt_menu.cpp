// RPT_MENU: the "Printing" window. Shows the selection, narrows the next output to a range of
// names (F2), a scan (F3) or one tied name (F5), and starts one of the printed outputs on the
// selected names. Marks, the tied name and the scan apply to one output: they are cleared after
// every output started here.
#include <string>

#include "screen/form.hpp"
#include "system/catalogue.hpp"
#include "system/colours.hpp"
#include "system/narrowing.hpp"

namespace rostella {

namespace {

enum Item {
  kPhoneList = 1,
  kCalendar,
  kAddressList,
  kNotesOnly,
  kMiscReport,
  kDatesOnly,
  kNotesReport,
  kDatesReport,
  kLabels,
  kEnvelopes,
  kRolodex,
};

MenuLayout printing_menu() {
  MenuLayout m;
  m.vertical = true;
  m.items = {
      {11, 7, "Phone list", "", 0},       {11, 34, "Calendar", "", 0},     {12, 7, "Address + above", "", 0},
      {12, 34, "nOtes only", "", 'O'},    {13, 7, "Misc. + above", "", 0}, {13, 34, "daTes only", "", 'T'},
      {14, 7, "Notes + above", "", 0},    {15, 7, "Dates + above", "", 0}, {17, 34, "Labels", "", 0},
      {18, 34, "Envelopes", "", 0},       {19, 34, "Rolodex", "", 0},
  };
  return m;
}

}  // namespace

void RPT_MENU(App& app) {
  Window win(app.screen, {.rows = 25, .cols = 59, .attr = kFormAttr, .frame = Frame::Double, .title = "Printing"});
  Form f(win, "RPT_MENU");
  std::string status;
  std::string description;
  f.display(2, 26, Binding::text(status, 30));
  f.text(3, 8, "Title:");
  f.display(3, 15, app.set.SET_TITLE);
  show_selection(f, app, 4, 5, 10, description);
  f.frame_box(9, 4, 16, 25, "Name Reports");
  f.frame_box(9, 30, 14, 54, "Date/Note Reports *");
  f.frame_box(16, 30, 20, 54, "Special Forms");
  const int menu = f.menu(printing_menu());
  f.text(22, 4, "F1 Help");
  f.text(22, 28, std::string{box::kArrowDown, box::kArrowUp} + " Select");
  f.text(22, 41, "*");
  f.text(22, 43, "F5 Date Name");
  f.text(23, 4, "F2 Start/Stop");
  f.text(23, 23, std::string{box::kEnterSymbol, '\xD9'} + " Start");
  f.text(23, 43, "F7 Printer Code");
  f.text(24, 4, "F3 Scan Names");
  f.text(24, 23, "Esc Stop Printer");
  f.text(24, 43, "F8 Setup 1");
  f.open();
  f.hide_cursor();

  for (;;) {
    // Any screen called from here may have changed the settings.
    app.setup_file.read(app.set);
    app.LABEL_MODE = PRINT_SELECTION;
    app.ENVELOPE_MODE = PRINT_SELECTION;
    description = CAT_LKUP(app);
    status = narrowing_status(app, "");
    f.refresh_displays();
    f.set_menu_item(menu, 1);
    f.select(menu);
    f.clear_keys();
    f.take_keys({key::F2, key::F3, key::F5, key::F7, key::F8, key::F9, key::Esc, key::ShiftEsc});
    const Accepted a = f.accept();
    if (narrowing_key(app, a.key)) continue;
    switch (a.key) {
      case key::Esc:
      case key::ShiftEsc:
        return;
      case key::F7:
        SETUP_PT(app);
        continue;
      case key::F8:
        SETUP(app);
        continue;
      case key::F3:  // the scan definition: a beep
        f.beep();
        continue;
      default:
        break;
    }
    if (a.field != menu) continue;

    status = "Working...";
    f.refresh_displays();
    app.screen.present();
    switch (a.item) {
      case kPhoneList:
        app.LAYOUT_CODE = LAYOUT_PHONE_LIST;
        REPT_ADR(app);
        break;
      case kCalendar:
        PRNT_CAL(app);
        break;
      case kNotesOnly:
        app.NAME_LIST_MODE = NAME_LIST_NOTES_REPORT;
        REPT_DTE(app);
        break;
      case kDatesOnly:
        app.NAME_LIST_MODE = NAME_LIST_DATES_REPORT;
        REPT_DTE(app);
        break;
      case kAddressList:
        app.LAYOUT_CODE = LAYOUT_ADDRESS_LIST;
        REPT_ADR(app);
        break;
      case kMiscReport:
        app.LAYOUT_CODE = LAYOUT_MISC_REPORT;
        PRT_REPT(app);
        break;
      case kNotesReport:
        app.LAYOUT_CODE = LAYOUT_NOTES_REPORT;
        PRT_REPT(app);
        break;
      case kDatesReport:
        app.LAYOUT_CODE = LAYOUT_DATES_REPORT;
        PRT_REPT(app);
        break;
      case kLabels:
        PRT_LBLS(app);
        break;
      case kEnvelopes:
        ENVELOPE(app);
        break;
      case kRolodex:
        ROLODEX(app);
        break;
      default:
        break;
    }
    end_narrowing(app);
  }
}

}  // namespace rostella
