// ESC_CHEK: the "Quit this? Y/N" confirmation, asked at once or polled from long runs.
#include "screen/form.hpp"
#include "system/colours.hpp"
#include "system/dialogs.hpp"

namespace rostella {

void ESC_CHEK(App& app) {
  if (app.QUIT_ANSWER[0] != QUIT_ASK_NOW) {
    // The poll: a waiting key is consumed; anything but Esc is dropped and the run goes on.
    app.QUIT_ANSWER.clear();
    if (!app.screen.key_waiting()) return;
    // Taken without the commit of a wait: the question shows first, and the run's work is
    // committed while it waits for the answer.
    const std::optional<InputEvent> e = app.screen.take_ready_event();
    if (!e || e->kind != InputEvent::Kind::Key || e->key != key::Esc) return;
  }

  app.QUIT_ANSWER.clear();
  Window win(app.screen, {.rows = 5, .cols = 23, .attr = kAlertAttr, .frame = Frame::Double});
  Form f(win);
  f.text(3, 4, "Quit this? Y/N");
  const int answer = f.entry(3, 20, app.QUIT_ANSWER, Entry().upper().overwrite().auto_exit());
  f.open();
  for (;;) {
    f.clear_keys();
    const Accepted a = f.accept();
    if (a.field == answer && (app.QUIT_ANSWER == "Y" || app.QUIT_ANSWER == "N")) return;
    f.beep();
    f.select(answer);
  }
}

}  // namespace rostella
