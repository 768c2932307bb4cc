// The passes of the date and note deletes over the selection's month range and year: one pass
// from the starting to the final month, or, when the range runs over the year's end (November
// to February), one from the starting month to December and one from January to the final
// month in the year after. Pure; the current year is passed in.
#pragma once

#include <cstdint>
#include <vector>

#include "data/text.hpp"

namespace rostella {

// The records of one pass: months from..to (two zero-filled digits, compared as texts with the
// stored month) whose stored year is exactly `year` (blank: the yearly records only).
struct DeletePass {
  Text<2> from_month;
  Text<2> to_month;
  Text<2> year;
  bool operator==(const DeletePass&) const = default;
};

// The year after a stored two-digit year, read in the two-digit window and stored again: "95"
// gives "96", "99" gives "00". Blank stays blank, and so does a text that is not two digits (the
// Selection screen refuses one) stay as it is.
Text<2> next_year(const Text<2>& year, int current_year);

std::vector<DeletePass> delete_passes(std::uint8_t from_month, std::uint8_t to_month, const Text<2>& year,
                                      int current_year);

}  // namespace rostella
