// A demo screen that declares every element kind the field-editing layer offers, for the tests.
#pragma once

#include <array>
#include <cstdint>

#include "platform/headless_terminal.hpp"
#include "screen/form.hpp"

namespace rostella::test {

// Puts a Screen on a headless terminal with a fixed clock, then builds on it an 80 by 25 window
// whose form edits plain member variables. Fields take their numbers in declaration order and the
// int members keep them: first is 1, f_name 2, del 12. A test pushes keys into the terminal, calls
// accept() on the form, and reads what was entered from the bound members.
struct Rig {
  HeadlessTerminal term;
  FixedClock clock{LocalDateTime{2026, 3, 14, 0}};
  Screen screen{term, clock};
};

struct DemoScreen {
  Text<10> name;
  Text<3> state;
  Text<4> code;
  std::uint8_t month = 7;
  std::int32_t when = 0;
  std::int32_t changed = 0;
  std::array<Text<4>, 4> cats;
  // Counts from 1, so index 1 means cats[0].
  int cat_index = 1;
  std::array<Text<20>, 3> note;

  Window win;
  // Stays below win and the bound variables: members are initialized in declaration order, and
  // form is built from win.
  Form form;
  int first, f_name, f_state, f_code, f_month, f_when, f_cats, f_note, f_menu, f_list, save, del;

  explicit DemoScreen(Screen& s)
      : win(s, {.rows = 25,
                .cols = 80,
                .attr = 0x17,
                .frame = Frame::Double,
                .row = 1,
                .col = 1,
                .title = " Demo "}),
        form(win, "DEMO") {
    form.set_entry_attr(0x70);
    form.text(2, 3, "Demo of every element");
    form.text_down(3, 40, "|", 3);
    form.color(2, 60, 5, 0x1E);
    // Static texts, colours and this display take no field number, so the stop below is 1.
    form.display(2, 68, Binding::long_date(changed));
    form.text(4, 3, "Name:");
    first = form.stop();
    f_name = form.entry(4, 10, name, Entry().required().help("NAME_HELP"));
    f_state = form.entry(5, 10, state, Entry().upper().overwrite().auto_exit());
    f_code = form.entry(6, 10, code, Entry().upper());
    f_month = form.entry(7, 10, Binding::number(month, 2), Entry().overwrite().auto_exit());
    f_when = form.entry(8, 10, Binding::date(when));
    // Repetitions start 7 columns apart, at columns 10, 17, 24 and 31.
    f_cats = form.repeated(9, 10, 7, cats, cat_index, Entry().upper());
    f_note = form.text_block(11, 10, note);
    f_menu =
        form.menu({.items = {{15, 5, " One ", "the first item", 'O'}, {15, 12, " Two ", "the second", 'T'}},
                   .help_row = 16,
                   .help_col = 5});
    f_list = form.list({.top_row = 18, .rows = 3, .bar_col = 2, .bar_width = 30});
    save = form.stop();
    del = form.confirm_stop();
  }
};

}  // namespace rostella::test
