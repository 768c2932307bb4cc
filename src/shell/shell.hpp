// The shell of the program: start-up and end (NAMES), the main menu (MENU) and the quit
// confirmation (ESC_CHEK) that every long run polls.
#pragma once

#include <filesystem>
#include <string>

#include "shell/app.hpp"

namespace rostella {

// Opens the four files of data_dir, reads the settings, runs the main menu. Returns the process
// exit code; when a file does not open, `opened` tells which and why (its message() is what the
// screen showed: "NAMES " and the error text, say), so that the caller can leave it on the
// normal screen.
int NAMES(App& app, const std::filesystem::path& data_dir, OpenDataResult& opened);

// The main menu; returns when the user has confirmed quitting.
void MENU(App& app);

// QUIT_ANSWER == CHR(255) on entry: show "Quit this? Y/N" at once and leave 'Y' or 'N' in it.
// Anything else: poll the keyboard; a waiting Esc opens the window, another key is swallowed,
// no key returns at once; QUIT_ANSWER is then 'Y', 'N' or blank. Callers act on 'Y' only.
void ESC_CHEK(App& app);

}  // namespace rostella
