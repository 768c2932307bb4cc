// EXPORT: EXPORT.FIL, the selected names in name order, one exchange line each, for other
// programs and for IMPORT.
#include "procedures/catalogue.hpp"
#include "rules/exchange_line.hpp"
#include "utilities/utilities.hpp"

namespace rostella {

void EXPORT(App& app) {
  const NamesWritten written =
      write_selected_names(app, "EXPORT.FIL", exchanged_fields(),
                           [](App& a, TextFileWriter& out) { return out.write_line(export_line(a.nam)); });
  if (!written.ok) return;
  app.STATUS_MESSAGE = written.stopped ? stopped_message(written.count) : std::string("EXPORT.FIL created");
}

}  // namespace rostella
