// IO_SUB: the name iterator every bulk operation takes its names from: the name selection
// (system/name_selection.hpp) on the App's names buffer, with the end of a pass clearing
// STATUS_MESSAGE, a fault of the names file shown in the stop dialog, and the Esc poll while it
// passes over many names in a row (Esc, then Y, ends the pass: ITER_DONE 1 with QUIT_ANSWER "Y",
// which a caller that reports a stop tests after its loop).
#include "procedures/catalogue.hpp"
#include "screen/stop_dialog.hpp"
#include "system/name_selection.hpp"

namespace rostella {

void IO_SUB(App& app) {
  // Esc is answered also while many names in a row are passed over, between two delivered.
  const bool read = select_next_name(app, app.nam, app, [&app] {
    ESC_CHEK(app);
    return app.QUIT_ANSWER != "Y";
  });
  if (!read) stop_if_failed(app.screen, app.names_file);
  if (app.ITER_DONE == 1) app.STATUS_MESSAGE.clear();
}

}  // namespace rostella
