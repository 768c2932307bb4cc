// IMPORT: the names of IMPORT.FIL added to the names file, one exchange line each. A line with
// neither last name nor company, or whose country does not fit into the address block, is
// skipped and counted. The names are added in batches of the bulk run; what is added stays
// added when the import stops (Esc and Y, a failed add, a read error).
#include "procedures/catalogue.hpp"
#include "rules/exchange_line.hpp"
#include "rules/layout_code.hpp"
#include "system/bulk_run.hpp"
#include "utilities/utilities.hpp"

namespace rostella {

void IMPORT(App& app) {
  std::int64_t skipped = 0;
  app.STATUS_MESSAGE.clear();
  TextFileReader in;
  if (!in.open(app.data_dir / "IMPORT.FIL", /*end_at_ctrl_z=*/true)) {
    app.STATUS_MESSAGE = "IMPORT.FIL not found";
    return;
  }
  BulkRun run(app, "Import", BatchLimits{.keys_after_adds = true});
  std::string line;
  while (in.next_line(line)) {
    if (run.stop_asked()) break;
    app.nam = name_of_import(parse_import_line(line), app.set.SET_CATEGORY);
    app.nam.NAM_CHANGED = app.today();
    app.LAYOUT_CODE = LAYOUT_LABEL;
    FMT_LABL(app);
    if ((app.nam.NAM_LAST.view()[0] == ' ' && app.nam.NAM_COMPANY.view()[0] == ' ') ||
        app.ADDR_OVERFLOW == 1) {
      ++skipped;
      app.STATUS_MESSAGE = "Skipped " + std::to_string(skipped) + " recs due errors";
      continue;
    }
    FIX_KEYS(app);
    if (!run.add(app.nam)) break;
  }
  if (!run.finish()) {
    app.STATUS_MESSAGE = status_of_error(run.error_text());
    return;
  }
  // A file that could not be read to its end is no success either.
  if (in.error() != FileError::None && in.error() != FileError::EndOfFile) {
    app.STATUS_MESSAGE = status_of_error(in.error_text());
    return;
  }
  if (skipped == 0) app.STATUS_MESSAGE = "Imported " + std::to_string(run.done()) + " Name(s)";
}

}  // namespace rostella
