// INCL_CAT and CAT_LKUP: the selection filter on the name in the buffer and the text that
// describes the selection; pick_category: F6 on a category field.
#include "procedures/catalogue.hpp"
#include "rules/selection_rules.hpp"

namespace rostella {

bool INCL_CAT(App& app) {
  return in_selection(app.set, app.nam);
}

std::string CAT_LKUP(App& app) {
  if (app.set.SET_CATEGORY.blank()) return std::string(ALL_NAMES_TEXT);
  app.cat.CAT_CODE = app.set.SET_CATEGORY;
  if (!app.cats_file.get(CatKey::Code, app.cat)) app.cat.CAT_DESC = INVALID_CATEGORY_TEXT;
  return app.cat.CAT_DESC.clipped();
}

bool pick_category(App& app, Text<4>& code) {
  app.cat.CAT_CODE = code;
  const std::int16_t noted = app.ACTION;
  app.ACTION = LOOKUP_MODE;
  SHOW_CAT(app);
  code = app.cat.CAT_CODE;
  const bool picked = app.ACTION == ACTION_DONE;
  app.ACTION = noted;
  return picked;
}

}  // namespace rostella
