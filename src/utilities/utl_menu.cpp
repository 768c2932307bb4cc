// UTL_MENU: the "Utilities" window: the two setup screens and the bulk operations on the
// selected names, narrowed like the Printing window's outputs by a range of names (F2), a scan
// (F3) or one tied name (F5). Marks and the scan apply to one operation: they are cleared after
// every item run here. The status field shows the narrowing, else what the last item left in
// STATUS_MESSAGE.
#include <string>

#include "procedures/catalogue.hpp"
#include "procedures/narrowing.hpp"
#include "screen/form.hpp"
#include "system/colours.hpp"

namespace rostella {

namespace {

// In menu order. An item with no call is still to come: it beeps.
const NarrowingItem kItems[] = {
    {{8, 18, "setup 1", "", '1'}, nullptr, 0, SETUP},
    {{9, 18, "setup 2", "", '2'}, nullptr, 0, SETUP_3},
    {{11, 18, "Mail merge", "", 'M'}, nullptr, 0, MAIL_MRG},
    {{12, 18, "Export", "", 'E'}, nullptr, 0, EXPORT},
    {{13, 18, "Import", "", 'I'}, nullptr, 0, IMPORT},
    {{15, 18, "Change categorys", "", 'C'}, nullptr, 0, REV_CATS, false},
    {{16, 18, "Name deletes", "", 'N'}, nullptr, 0, NAME_DEL, false},
    {{18, 18, "Add dates", "", 'A'}, nullptr, 0, MASS_DTE, false},
    {{19, 18, "Date deletes", "", 'D'}, &App::NAME_LIST_MODE, NAME_LIST_DATE_DELETES, DATE_DEL},
    {{20, 18, "nOte deletes", "", 'O'}, &App::NAME_LIST_MODE, NAME_LIST_NOTE_DELETES, DATE_DEL},
};

}  // namespace

void UTL_MENU(App& app) {
  Window win(app.screen, {.rows = 25,
                          .cols = 50,
                          .attr = kFormAttr,
                          .frame = Frame::Double,
                          .title = "Utilities",
                          .title_col = 5});
  Form f(win, "UTL_MENU");
  std::string status, description;
  f.display(2, 17, Binding::text(status, 32));
  show_selection(f, app, 3, 4, 11, description);
  f.frame_box(7, 14, 21, 36);  // the items
  f.text(19, 16, "*");
  f.text(20, 16, "*");
  const int menu = narrowing_menu(f, kItems);
  f.text(23, 4, "F1 Help");
  f.text(23, 17, std::string{box::kArrowDown, box::kArrowUp} + " Select");
  f.text(23, 38, "Esc Quit");
  f.text(24, 4, "F2 Start/Stop   F3 Scan Names   F5 Date Name");
  f.open();
  f.hide_cursor();
  run_narrowing_window(app, f, menu, description,
                       {.items = kItems, .status = &status, .shows_result = true, .status_width = 32});
}

}  // namespace rostella
