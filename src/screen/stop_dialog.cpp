/*
 * Shows one error in a red box and blocks on the keyboard; a return means carry on, a thrown
 * ProgramStop unwinds through the caller.
 */
#include "screen/stop_dialog.hpp"

#include <algorithm>

#include "screen/window.hpp"

namespace rostella {

void stop_dialog(Screen& screen, std::string_view error_text) {
  std::string line(kProgramStop);
  line += error_text;
  const int inner = std::max(static_cast<int>(line.size()), static_cast<int>(kStopPrompt.size()));
  // The 44-character prompt gives 50 columns; text too long for the screen is cut by write(),
  // though ProgramStop carries all of it.
  const int cols = std::min(kScreenCols, inner + 6);
  Window w(screen,
           {.rows = 7, .cols = cols, .attr = pc_attr(Colour::White, Colour::Red), .frame = Frame::Double});
  w.write(3, 4, line);
  w.write(5, 4, kStopPrompt);
  w.hide_cursor();
  for (;;) {
    const KeyCode k = screen.read_key();
    if (k == key::Esc || k == key::CtrlEsc) throw ProgramStop(line);
    if (k == key::Enter || k == key::CtrlEnter) return;
    screen.beep();
  }
}

}  // namespace rostella
