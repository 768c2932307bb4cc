// The F1 help: topics read by name from the help file (format in docs/help-format.md), shown in a
// window that scrolls a topic longer than itself (Up/Down/PgUp/PgDn/Home/End, Esc closes).
#pragma once

#include <filesystem>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "screen/screen.hpp"

namespace rostella {

inline constexpr std::string_view kHelpFileNotFound = "Help file cannot be found";
inline constexpr std::string_view kNoHelpAvailable = "No help is available";
inline constexpr std::string_view kNoHelpForTopic = "No help for this topic can be found";
// The topic F1 shows from inside the viewer: the keys every screen shares.
inline constexpr std::string_view kKeysTopic = "KEYS";

struct HelpTopic {
  std::string title;               // the first text line (code page 437)
  std::vector<std::string> lines;  // the lines after the title (code page 437)
};

enum class HelpLookup { Found, NoFile, NoTopic };

// Reads topic `name` (case-sensitive) from a help file.
HelpLookup read_help_topic(const std::filesystem::path& file, std::string_view name, HelpTopic& out);

// NAMES.HLP in the current folder if it is there, else the one beside the program (a build
// tree), else the installed one in share/rostella beside the program's bin/.
std::filesystem::path locate_help_file(const std::filesystem::path& program_dir);

// F1: shows the topic in the viewer, or the fitting message (an empty topic: "No help is
// available"). Returns when the user closes it; the screen is as it was.
void show_help(Screen& screen, std::string_view topic);

// A short message in a small centred window until a key is pressed.
void show_message(Screen& screen, std::string_view text);

}  // namespace rostella
