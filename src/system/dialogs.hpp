// The small dialogs every floor above the engines may call, the system floor included (the
// output job polls Esc through ESC_CHEK). They call no procedure of the catalogue.
#pragma once

#include "system/app.hpp"
#include "system/modes.hpp"

namespace rostella {

// QUIT_ANSWER == QUIT_ASK_NOW on entry: show "Quit this? Y/N" at once and leave 'Y' or 'N' in
// it. Anything else: poll the keyboard; a waiting Esc opens the window, another key is
// swallowed, no key returns at once; QUIT_ANSWER is then 'Y', 'N' or blank. Callers act on 'Y'.
void ESC_CHEK(App& app);

}  // namespace rostella
