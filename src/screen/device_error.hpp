// The device-error prompt: a device that refused a write (printer gone, disk full, spooler
// refused the job) names the device and the error and asks "R Retry, I Ignore, E End program".
// Retry and Ignore are returned to the caller; End ends the program at once (ProgramStop, as
// the stop dialog does). Also the notice an output leaves when it went somewhere else than the
// device named: the text and "Press any key to continue".
#pragma once

#include <string_view>

#include "screen/screen.hpp"

namespace rostella {

enum class DeviceErrorChoice { Retry, Ignore };

inline constexpr std::string_view kDeviceErrorPrompt = "R Retry   I Ignore   E End program";

DeviceErrorChoice device_error_prompt(Screen& screen, std::string_view device, std::string_view error_text);

void device_notice(Screen& screen, std::string_view text);

}  // namespace rostella
