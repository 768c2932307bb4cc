// RPT_MENU: the "Printing" window. Shows the selection, narrows the next output to a range of
// names (F2), a scan (F3) or one tied name (F5), and starts one of the printed outputs on the
// selected names. Marks, the tied name and the scan apply to one output: they are cleared after
// every output started here.
#include <string>

#include "procedures/catalogue.hpp"
#include "procedures/narrowing.hpp"
#include "screen/form.hpp"
#include "system/colours.hpp"

namespace rostella {

namespace {

constexpr auto kLayout = &App::LAYOUT_CODE;
constexpr auto kListMode = &App::NAME_LIST_MODE;

// In menu order.
const NarrowingItem kItems[] = {
    {{11, 7, "Phone list"}, kLayout, LAYOUT_PHONE_LIST, REPT_ADR},
    {{11, 34, "Calendar"}, nullptr, 0, PRNT_CAL},
    {{12, 7, "Address + above"}, kLayout, LAYOUT_ADDRESS_LIST, REPT_ADR},
    {{12, 34, "nOtes only", "", 'O'}, kListMode, NAME_LIST_NOTES_REPORT, REPT_DTE},
    {{13, 7, "Misc. + above"}, kLayout, LAYOUT_MISC_REPORT, PRT_REPT},
    {{13, 34, "daTes only", "", 'T'}, kListMode, NAME_LIST_DATES_REPORT, REPT_DTE},
    {{14, 7, "Notes + above"}, kLayout, LAYOUT_NOTES_REPORT, PRT_REPT},
    {{15, 7, "Dates + above"}, kLayout, LAYOUT_DATES_REPORT, PRT_REPT},
    {{17, 34, "Labels"}, nullptr, 0, PRT_LBLS},
    {{18, 34, "Envelopes"}, nullptr, 0, ENVELOPE},
    {{19, 34, "Rolodex"}, nullptr, 0, ROLODEX},
};

const NarrowingKey kKeys[] = {{key::F7, SETUP_PT}, {key::F8, SETUP}};

// The outputs started here work on the selection.
void on_selection(App& app) {
  app.LABEL_MODE = PRINT_SELECTION;
  app.ENVELOPE_MODE = PRINT_SELECTION;
}

}  // namespace

void RPT_MENU(App& app) {
  Window win(app.screen,
             {.rows = 25, .cols = 59, .attr = kFormAttr, .frame = Frame::Double, .title = "Printing"});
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
  const int menu = narrowing_menu(f, kItems);
  f.text(22, 4, "F1 Help");
  f.text(22, 28, std::string{box::kArrowDown, box::kArrowUp} + " Select");
  f.text(22, 41, "*");
  f.text(22, 43, "F5 Date Name");
  f.text(23, 4, "F2 Start/Stop");
  f.text(23, 23, std::string(box::kEnterSymbol) + " Start");
  f.text(23, 43, "F7 Printer Code");
  f.text(24, 4, "F3 Scan Names");
  f.text(24, 23, "Esc Stop Printer");
  f.text(24, 43, "F8 Setup 1");
  f.open();
  f.hide_cursor();
  run_narrowing_window(app, f, menu, description,
                       {.items = kItems, .keys = kKeys, .status = &status, .each_round = on_selection});
}

}  // namespace rostella
