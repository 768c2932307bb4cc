// The App: everything a procedure works with, handed to every procedure as its one argument.
// It is the work area (the open files, one record buffer per file and every work variable,
// under their own names: app.nam, app.set, app.ACTION ...) plus the screen and the clock.
// Nothing in the program is process-global; a test builds an App over a temporary folder,
// a headless terminal and a fixed clock.
#pragma once

#include "data/day_serial.hpp"
#include "data/work_area.hpp"
#include "platform/clock.hpp"
#include "screen/screen.hpp"

namespace rostella {

struct App : WorkArea {
  App(Screen& screen_, Clock& clock_) : screen(screen_), clock(clock_) {}

  Screen& screen;
  Clock& clock;

  // Today as a day serial, and the current four-digit year, from the clock.
  std::int32_t today() const {
    const LocalDateTime t = clock.now();
    return day_serial(t.year, t.month, t.day);
  }
  int current_year() const { return clock.now().year; }

  // What the name list keeps for the whole run: its order (company order or name order) and
  // the record number of the start name last chosen.
  bool name_list_company_order = false;
  std::int32_t name_list_start = 0;
};

}  // namespace rostella
