// INCL_CAT and CAT_LKUP: the selection filter on the name in the buffer and the text that
// describes the selection.
#include "categories/categories.hpp"
#include "categories/selection_rules.hpp"

namespace rostella {

bool INCL_CAT(App& app) { return in_selection(app.set, app.nam); }

std::string CAT_LKUP(App& app) {
  if (app.set.SET_CATEGORY.blank()) return std::string(ALL_NAMES_TEXT);
  app.cat.CAT_CODE = app.set.SET_CATEGORY;
  if (!app.cats_file.get(CatKey::Code, app.cat)) app.cat.CAT_DESC = INVALID_CATEGORY_TEXT;
  return app.cat.CAT_DESC.clipped();
}

}  // namespace rostella
