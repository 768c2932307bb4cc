// The name line, the key substitution and the name fetch on the shared buffers.
#include "procedures/catalogue.hpp"
#include "rules/name_rules.hpp"

namespace rostella {

void NAM_LINE(App& app) {
  app.NAME_LINE = name_line(app.nam, app.LAYOUT_CODE);
}

void FIX_KEYS(App& app) {
  fix_keys(app.nam);
}

void GET_NAME(App& app, std::int32_t recno) {
  // The caller tests the read's error code right after the call; a name not read leaves the
  // buffer and NAME_LINE as they were.
  if (!app.names_file.get(recno, app.nam)) return;
  undo_substitutions(app.nam);
  if (!app.nam.NAM_LAST.blank())
    NAM_LINE(app);
  else
    app.NAME_LINE = app.nam.NAM_COMPANY;
}

}  // namespace rostella
