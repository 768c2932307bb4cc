// The age text of a date: "Age: " or "To go: " followed by the span between the date and today
// ("10 DAYS", "3 MOS", "40 YRS"), at most 14 characters. Pure; today is passed in.
#pragma once

#include <cstdint>
#include <string>

#include "data/day_serial.hpp"
#include "data/text.hpp"

namespace rostella {

inline constexpr std::size_t kAgeTextWidth = 14;

// The span from an earlier date a to a later date b: under 62 days "n DAYS"; else whole
// months (the month not counted until its day is reached) up to 24 "n MOS"; else whole years
// "n YRS". An a later than b gives asterisks.
std::string span_text(std::int32_t a, std::int32_t b);

// The age text of a date record's month, day and two-digit year, as of today. A blank year
// (a yearly event) or a field that does not hold two digits gives a blank text. The year is read
// in the project's two-digit year window (full_year), so a date 1 to 1824 days ahead counts
// down ("To go: "), and today, a past date, or one 1825 days or more ahead (taken from the
// previous century) counts up ("Age: ").
std::string age_text(const Text<2>& month, const Text<2>& day, const Text<2>& year, std::int32_t today);

}  // namespace rostella
