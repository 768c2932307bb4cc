// The settings screens: Setup 1 (envelopes, labels, name reports), Setup 2 (output device,
// printer type, autodial, mail merge, date alarm, name entry) and the custom printer codes window
// Setup 2 opens for printer type 4.
#pragma once

#include "shell/app.hpp"

namespace rostella {

void SETUP(App& app);     // Setup 1; rewrites SETUP.FIL when completed
void SETUP_3(App& app);   // Setup 2; rewrites SETUP.FIL when completed
void SETUP_3A(App& app);  // the custom printer codes, edited in memory (Setup 2 writes them)

}  // namespace rostella
