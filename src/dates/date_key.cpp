/*
 * Splits month/day text by position into a record used as a search key.
 */
#include "dates/dates.hpp"

namespace rostella {

DateRecord date_key_at(std::string_view month_day) {
  DateRecord k;
  k.DAT_KIND = "D";
  k.DAT_MONTH = month_day.substr(0, 2);
  // For "1", substr(2) would throw std::out_of_range.
  k.DAT_DAY = month_day.size() > 2 ? month_day.substr(2) : std::string_view();
  return k;
}

}  // namespace rostella
