// The scan filter's text test: the flagged places of a name joined into one upper-cased search
// text without separators, and whether the scan terms occur in it. Pure functions; the name
// iterator applies them to every name it reads while a scan is in force.
#pragma once

#include <array>
#include <string>
#include <string_view>

#include "data/records.hpp"
#include "data/text.hpp"

namespace rostella {

// Where to look ("Y" in the SCAN_IN_ flags).
struct ScanPlaces {
  bool name = false;  // first and last name
  bool company = false;
  bool address = false;  // address lines 1 and 2
  bool city = false;
  bool state = false;
  bool zip = false;
  bool country = false;
  bool cats = false;  // the eight category codes
};

// The search text of a name (its key copies blanked): the pieces of the flagged places,
// upper-cased (a..z only), each appended after the text so far without its trailing blanks;
// at most 255 characters.
std::string scan_search_text(const NameRecord& nam, const ScanPlaces& places);

// SCAN_TERM1..SCAN_TERM6. A name passes when one of terms 1..4 occurs in the text and, unless
// terms 5 and 6 are both blank, one of them occurs too. Blank terms never match; a text that is
// blank passes nothing. Bytes compare exactly.
bool scan_text_passes(std::string_view search_text, const std::array<Text<15>, 6>& terms);

}  // namespace rostella
