/*
 * Shows the current selection, opens the windows that narrow the next run, words that narrowing
 * for a status line and drops it afterwards. The functions keep nothing themselves: RANGE_STATE,
 * SCAN_AFTER and SCAN_ON in the App carry the narrowing until end_narrowing() resets them.
 */
#include "system/narrowing.hpp"

#include "system/catalogue.hpp"
#include "system/colours.hpp"

namespace rostella {

void show_selection(Form& f, App& app, int row, int col, int hint_col, std::string& description) {
  f.text(row, col, "Category:");
  f.display(row, col + 10, app.set.SET_CATEGORY);
  f.display(row, col + 16, Binding::text(description, 30));
  f.text(row + 1, col, "*");
  f.text(row + 1, col + 2, "Months:");
  f.display(row + 1, col + 10, Binding::number(app.set.SET_FROM_MONTH, 2));
  f.text(row + 1, col + 13, "to");
  f.display(row + 1, col + 16, Binding::number(app.set.SET_TO_MONTH, 2));
  f.text(row + 1, col + 20, "Year:");
  f.display(row + 1, col + 26, app.set.SET_FROM_YEAR);
  f.text(row + 2, hint_col, "(change above with");
  f.text(row + 2, hint_col + 19, "F9", kHighlightAttr);
  f.text(row + 2, hint_col + 22, "Selection)");
}

bool narrowing_key(App& app, KeyCode key) {
  switch (key) {
    case key::F2:
      app.NAME_LIST_MODE = NAME_LIST_START_STOP;
      SHOW_NME(app);
      return true;
    case key::F5:
      app.NAME_LIST_MODE = NAME_LIST_DATE_NAME;
      SHOW_NME(app);
      return true;
    case key::F9:
      PARMS(app);
      // Dropped whatever PARMS() did to the settings, so names marked under the old selection do
      // not narrow the new one.
      app.RANGE_STATE = RANGE_NONE;
      return true;
    default:
      return false;
  }
}

std::string narrowing_status(const App& app, std::string_view otherwise) {
  constexpr std::string_view kScanNames = "   Scan Names";
  std::string s = app.RANGE_STATE != RANGE_NONE ? app.RANGE_LABEL.clipped() : std::string(otherwise);
  // A changed-after date counts as a scan even with SCAN_ON 0.
  if (app.SCAN_AFTER > 0 || app.SCAN_ON == 1) {
    while (!s.empty() && s.back() == ' ') s.pop_back();
    // The text a window showed last may say so already.
    if (!s.ends_with(kScanNames)) s += kScanNames;
  }
  return s;
}

void end_narrowing(App& app) {
  // STOP_NAME_PTR can keep its old number: select_next_name() tests it only while RANGE_STATE
  // includes a stop.
  app.RANGE_STATE = RANGE_NONE;
  app.SCAN_AFTER = 0;
  app.SCAN_ON = 0;
}

}  // namespace rostella
