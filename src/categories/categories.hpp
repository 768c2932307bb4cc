// Categories and selection: the category list and form, the Selection screen, and the
// selection filter that every view, report and bulk operation applies to a name.
#pragma once

#include <string>

#include "shell/app.hpp"

namespace rostella {

inline constexpr std::int16_t LOOKUP_MODE = 4;

void SHOW_CAT(App& app);   // the category list; ACTION == LOOKUP_MODE picks a code for the caller
void UPDT_CAT(App& app);   // the category form, in the mode of ACTION
void PARMS(App& app);      // the Selection screen
bool INCL_CAT(App& app);   // the name in the buffer carries SET_CATEGORY (or it is blank)
std::string CAT_LKUP(App& app);  // the description of the selection category

// F6 on a category field: the category list in lookup mode, started on `code`; the code picked
// (or, when nothing was picked, the code as it was) is put back into `code`. ACTION is the
// caller's again afterwards. Returns whether a category was picked.
bool pick_category(App& app, Text<4>& code);

}  // namespace rostella
