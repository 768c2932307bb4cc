// AGE_CALC: the age text of the date in the date buffer, as of today.
#include "procedures/catalogue.hpp"
#include "rules/age_text.hpp"

namespace rostella {

void AGE_CALC(App& app) {
  app.AGE_TEXT = age_text(app.dat.DAT_MONTH, app.dat.DAT_DAY, app.dat.DAT_YEAR, app.today());
}

}  // namespace rostella
