// Names: the name list, the name form, and the rules that turn a name into one line and keep
// its last name and company filled from each other for the keys.
#pragma once

#include <cstdint>

#include "shell/app.hpp"

namespace rostella {

void SHOW_NME(App& app);   // the name list, in the mode of NAME_LIST_MODE
void UPDT_NME(App& app);   // the name form, in the mode of ACTION
bool DEL_EDIT(App& app);   // true: the current name still has dates or notes and may not be deleted

void NAM_LINE(App& app);   // NAME_LINE from the name buffer, in the style of LAYOUT_CODE
void FIX_KEYS(App& app);   // fill a blank last name / company from each other before a write
void GET_NAME(App& app, std::int32_t recno);  // read a name by number, undo FIX_KEYS, build NAME_LINE

}  // namespace rostella
