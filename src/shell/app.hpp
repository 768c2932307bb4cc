// The App: everything a procedure works with, handed to every procedure as its one argument.
// It is the work area (the open files, one record buffer per file and every work variable,
// under their own names: app.nam, app.set, app.ACTION ...) plus the screen and the clock.
// Nothing in the program is process-global; a test builds an App over a temporary folder,
// a headless terminal and a fixed clock.
#pragma once

#include "data/work_area.hpp"
#include "platform/clock.hpp"
#include "screen/screen.hpp"

namespace rostella {

struct App : WorkArea {
  App(Screen& screen_, Clock& clock_) : screen(screen_), clock(clock_) {}

  Screen& screen;
  Clock& clock;
};

}  // namespace rostella
