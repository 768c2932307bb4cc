// IO_SUB: the name iterator every bulk operation takes its names from: the name selection
// (system/name_selection.hpp) on the App's names buffer, with the end of a pass clearing
// STATUS_MESSAGE and a fault of the names file shown in the stop dialog.
#include "procedures/catalogue.hpp"
#include "screen/stop_dialog.hpp"
#include "system/name_selection.hpp"

namespace rostella {

void IO_SUB(App& app) {
  const bool read = select_next_name(app, app.nam, app);
  if (!read) stop_if_failed(app.screen, app.names_file);
  if (app.ITER_DONE == 1) app.STATUS_MESSAGE.clear();
}

}  // namespace rostella
