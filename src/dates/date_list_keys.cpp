/*
 * Draws the key legend as plain form text; no key is handled here.
 */
#include <string>

#include "dates/dates.hpp"
#include "screen/form.hpp"

namespace rostella {

void date_list_keys(Form& f, int row, int left, int right) {
  f.text(row, left, "Ins Add");
  f.text(row, 19, std::string{box::kArrowDown, box::kArrowUp} + " Select");
  f.text(row, right, std::string(box::kEnterSymbol) + " Change");
  f.text(row + 1, left, "Esc Quit");
  f.text(row + 1, 19, "PgDn/PgUp");
  f.text(row + 1, right, "Del Delete");
  f.text(row + 2, left, "F1 Help");
  // Starting at 18 puts the caret one column left, so "PgDn" lines up with the row above.
  f.text(row + 2, 18, "^PgDn Last");
}

}  // namespace rostella
