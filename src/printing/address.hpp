// Address blocks and salutations: FMT_LABL builds ADDR_LINES for the name in the buffer in
// the style of LAYOUT_CODE, SLTN_SUB the salutation, ADDR_FMT shows the "Show Formats" window.
#pragma once

#include <string>

#include "shell/app.hpp"

namespace rostella {

void FMT_LABL(App& app);
std::string SLTN_SUB(App& app);  // the letter salutation of the name in the buffer
void ADDR_FMT(App& app);

}  // namespace rostella
