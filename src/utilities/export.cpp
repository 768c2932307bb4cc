// EXPORT: EXPORT.FIL, the selected names in name order, one exchange line each, for other
// programs and for IMPORT.
#include "procedures/catalogue.hpp"
#include "rules/exchange_line.hpp"
#include "utilities/utilities.hpp"

namespace rostella {

void EXPORT(App& app) {
  std::string line;  // kept from name to name
  const NamesWritten written =
      write_selected_names(app, "EXPORT.FIL", exchanged_fields(), [&line](App& a, TextFileWriter& out) {
        export_line_into(line, a.nam);
        return out.write_line(line);
      });
  if (!written.ok) return;
  app.STATUS_MESSAGE = written.stopped ? stopped_message(written.count) : std::string("EXPORT.FIL created");
}

}  // namespace rostella
