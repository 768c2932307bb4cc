// The stop dialog for a failed write or read: "Program Stop  " and the file manager's text, and
// "Press Esc to quit program, Enter to continue". Enter or Ctrl-Enter close it and the caller goes
// on; Esc or Ctrl-Esc end the program by throwing ProgramStop, which main() catches to restore the
// terminal and exit with status 1. Other keys beep.
#pragma once

#include <stdexcept>
#include <string>
#include <string_view>

#include "data/file_error.hpp"
#include "screen/screen.hpp"

namespace rostella {

class ProgramStop : public std::runtime_error {
 public:
  explicit ProgramStop(const std::string& why) : std::runtime_error(why) {}
};

inline constexpr std::string_view kProgramStop = "Program Stop  ";
inline constexpr std::string_view kStopPrompt = "Press Esc to quit program, Enter to continue";

void stop_dialog(Screen& screen, std::string_view error_text);

// After a read of `file` that found nothing: when the storage failed (anything but the end of
// the file or a record that is not there), the stop dialog shows it with the file's name,
// "NAMES File System Error (database disk image is malformed)". Returns whether it did; after
// Enter the caller goes on without the record.
template <class File>
bool stop_if_failed(Screen& screen, const File& file) {
  if (!file.failed() || file.error() == FileError::RecordNotFound) return false;
  stop_dialog(screen, file.error_message());
  return true;
}

}  // namespace rostella
