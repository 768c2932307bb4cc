// MAIL_MRG: MERGE.FIL for a word processor's mail merge: the address block of every selected
// name in label style, five lines a name, and its salutation as a sixth when the settings ask
// for it, so a merge program reads the file in fixed groups of lines.
#include "procedures/catalogue.hpp"
#include "rules/address_block.hpp"
#include "rules/layout_code.hpp"
#include "utilities/utilities.hpp"

namespace rostella {

void MAIL_MRG(App& app) {
  app.LAYOUT_CODE = LAYOUT_LABEL;
  const bool salutation = app.set.SET_MRG_SALUT == "Y";
  const NamesWritten written = write_selected_names(
      app, "MERGE.FIL", address_block_fields(), [salutation](App& a, TextFileWriter& out) {
        FMT_LABL(a);
        for (const Text<33>& line : a.ADDR_LINES)
          if (!out.write_line(line.view().substr(0, line.clipped_length()))) return false;
        if (!salutation) return true;
        const Text<33> greeting(SLTN_SUB(a));
        return out.write_line(greeting.view().substr(0, greeting.clipped_length()));
      });
  if (!written.ok) {
    app.screen.beep();
    return;
  }
  app.STATUS_MESSAGE = written.stopped ? stopped_message(written.count)
                                       : "MERGE.FIL has " + std::to_string(written.count) + " Name(s)";
}

}  // namespace rostella
