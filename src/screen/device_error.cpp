/*
 * Shows red alert windows for device trouble and waits for the user's key. The error prompt loops
 * until one of its three letters is pressed, then returns the choice or throws ProgramStop, so
 * callers see only Retry or Ignore. The notice accepts any key and returns nothing.
 */
#include "screen/device_error.hpp"

#include <algorithm>
#include <string>

#include "screen/stop_dialog.hpp"
#include "screen/window.hpp"

namespace rostella {

namespace {

constexpr Attr kDeviceAlertAttr = pc_attr(Colour::White, Colour::Red);

// Six columns go to the frame and margins: a longest text of 34 characters gives a window 40 wide,
// never wider than the screen.
int width_for(std::initializer_list<std::size_t> lengths) {
  const std::size_t inner = std::max(lengths);
  return std::min(kScreenCols, static_cast<int>(inner) + 6);
}

}  // namespace

DeviceErrorChoice device_error_prompt(Screen& screen, std::string_view device, std::string_view error_text) {
  std::string line = "Device error on ";
  line += device;
  std::string why(error_text);
  // Only this displayed copy is cut to the window's inner width; the ProgramStop message below
  // uses the full error_text.
  if (why.size() > static_cast<std::size_t>(kScreenCols - 6)) why.resize(kScreenCols - 6);
  Window w(screen, {.rows = 8,
                    .cols = width_for({line.size(), why.size(), kDeviceErrorPrompt.size()}),
                    .attr = kDeviceAlertAttr,
                    .frame = Frame::Double});
  w.write(2, 4, line);
  w.write(4, 4, why);
  w.write(6, 4, kDeviceErrorPrompt);
  w.hide_cursor();
  for (;;) {
    const KeyCode k = screen.read_key();
    if (k == 'R' || k == 'r') return DeviceErrorChoice::Retry;
    if (k == 'I' || k == 'i') return DeviceErrorChoice::Ignore;
    if (k == 'E' || k == 'e') throw ProgramStop(line + ": " + std::string(error_text));
    // Any other key beeps and the prompt keeps waiting, so a stray key cannot choose for the user.
    screen.beep();
  }
}

void device_notice(Screen& screen, std::string_view text) {
  constexpr std::string_view kAnyKey = "Press any key to continue";
  std::string line(text);
  if (line.size() > static_cast<std::size_t>(kScreenCols - 6)) line.resize(kScreenCols - 6);
  Window w(screen, {.rows = 6,
                    .cols = width_for({line.size(), kAnyKey.size()}),
                    .attr = kDeviceAlertAttr,
                    .frame = Frame::Double});
  w.write(2, 4, line);
  w.write(4, 4, kAnyKey);
  w.hide_cursor();
  screen.read_key();
}

}  // namespace rostella
