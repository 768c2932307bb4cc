// The shell of the program, its roof: start-up and end (NAMES) and the main menu (MENU). Only
// the programs include it.
#pragma once

#include <filesystem>
#include <string>

#include "data/data_files.hpp"
#include "system/app.hpp"

namespace rostella {

// Opens the four files of data_dir, reads the settings, runs the main menu. Returns the process
// exit code; when a file does not open, `opened` tells which and why (its message() is what the
// screen showed: "NAMES " and the error text, say), so that the caller can leave it on the
// normal screen.
int NAMES(App& app, const std::filesystem::path& data_dir, OpenDataResult& opened);

// The main menu; returns when the user has confirmed quitting.
void MENU(App& app);

}  // namespace rostella
