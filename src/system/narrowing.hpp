// The narrowing the Printing and Utilities windows share: on top of the selection, the next
// output or bulk operation may be narrowed to a range of names (F2), one tied name (F5) or a
// scan, each for one run only. Both windows show the selection above their items the same way.
#pragma once

#include <string>
#include <string_view>

#include "platform/keys.hpp"
#include "screen/form.hpp"
#include "system/app.hpp"

namespace rostella {

// The selection on three rows of f: "Category:", its code and `description` at (row, col); the
// months and the year of the date outputs on the row below; "(change above with F9 Selection)"
// from hint_col two rows below, the F9 picked out.
void show_selection(Form& f, App& app, int row, int col, int hint_col, std::string& description);

// The narrowing keys: F2 the name list to mark a start and a stop name, F5 the name list to
// choose the tied name, F9 the Selection screen (which drops the marks). Returns false, doing
// nothing, for any other key.
bool narrowing_key(App& app, KeyCode key);

// The status text of the narrowing: RANGE_LABEL when names are marked, else `otherwise`; then
// "   Scan Names" after it when a scan is in force (once: `otherwise` may end with it already).
std::string narrowing_status(const App& app, std::string_view otherwise);

// After an output or an operation: the marks, the tied name and the scan are dropped.
void end_narrowing(App& app);

}  // namespace rostella
