// The stop dialog for a failed write: "Program Stop  " and the file manager's text, and
// "Press Esc to quit program, Enter to continue". Enter or Ctrl-Enter close it and the caller goes
// on; Esc or Ctrl-Esc end the program by throwing ProgramStop, which main() catches to restore the
// terminal and exit with status 1. Other keys beep.
#pragma once

#include <stdexcept>
#include <string>
#include <string_view>

#include "screen/screen.hpp"

namespace rostella {

class ProgramStop : public std::runtime_error {
 public:
  explicit ProgramStop(const std::string& why) : std::runtime_error(why) {}
};

inline constexpr std::string_view kProgramStop = "Program Stop  ";
inline constexpr std::string_view kStopPrompt = "Press Esc to quit program, Enter to continue";

void stop_dialog(Screen& screen, std::string_view error_text);

}  // namespace rostella
