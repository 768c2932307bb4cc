// NAMES: start-up and end of the program.
#include "shell/shell.hpp"
#include "system/colours.hpp"
#include "system/output_job.hpp"

namespace rostella {

int NAMES(App& app, const std::filesystem::path& data_dir, OpenDataResult& opened) {
  Screen& scr = app.screen;
  scr.clear(kPlainAttr);
  scr.place_cursor(6, 12);
  scr.hide_cursor();

  // The files open in the order names, categories, dates, settings; the first that fails ends
  // the program with its short name and the error text at the cursor. Nothing is created.
  opened = open_data_files(app, data_dir);
  if (!opened.ok) {
    scr.write_at_cursor(opened.message(), kPlainAttr);
    scr.present();
    return 1;
  }

  MENU(app);
  // Printer codes sent last are still waiting for an output to go with: they go out now.
  finish_kept_device(app);

  scr.clear(kPlainAttr);
  scr.present();
  return 0;
}

}  // namespace rostella
