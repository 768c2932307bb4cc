// A list of N = 4 rows in a small window on the headless screen, and its page read back: the
// fixture of the list engine's and the list loop's tests.
#pragma once

#include <string>

#include "demo_screen.hpp"

namespace rostella::test {

constexpr int N = 4;

struct ListWindow {
  Rig rig;
  Window win{rig.screen, {.rows = 12, .cols = 30, .attr = 0x07, .row = 1, .col = 1}};
  Form form{win, "SH_CATS"};
  int first = form.stop();
  int lst = form.list({.top_row = 3, .rows = N, .bar_col = 2, .bar_width = 10});

  // The keys shown on the page, top to bottom ("-" for a blank row), and the highlighted row.
  std::string shown() {
    rig.screen.present();
    std::string s;
    for (int r = 0; r < N; ++r) {
      std::string t = rig.term.text(3 + r, 2, 3);
      if (t == "   ") t = "-";
      s += (r ? " " : "") + t;
    }
    return s;
  }
  int bar_row() {
    rig.screen.present();
    for (int r = 0; r < N; ++r)
      if (rig.term.attr(3 + r, 2) == 0x70) return r + 1;
    return 0;
  }
};

}  // namespace rostella::test
