/*
 * Formats one date record as a fixed-column list row.
 */
#include "dates/dates.hpp"

namespace rostella {

std::string date_list_line(const DateRecord& d) {
  const bool yearly = d.DAT_YEAR.blank();
  std::string s = " ";
  s += d.DAT_MONTH.view();
  s += '/';
  s += d.DAT_DAY.view();
  // Three dashes take the width of "/95", keeping later columns aligned.
  s += yearly ? "---" : "/" + d.DAT_YEAR.str();
  s += "  ";
  s += d.DAT_LINE1.view();
  s += d.DAT_LINE2.view();
  s += "  ";
  s += d.DAT_NAMEPTR != 0 ? 'Y' : '-';
  s += "  ";
  return s;
}

}  // namespace rostella
