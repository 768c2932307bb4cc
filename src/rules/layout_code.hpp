// The values of LAYOUT_CODE: which output a name line or address block is being formatted for.
// Below LAYOUT_LIST_STYLE the label style (the name in address order, OCR capitals when the
// settings ask for them); from it on the list style (last name first, never OCR).
#pragma once

#include <cstdint>

namespace rostella {

enum LayoutCode : std::uint8_t {
  LAYOUT_LABEL = 1,          // labels, envelopes, cards, merge, Show Formats
  LAYOUT_LIST_STYLE = 10,    // the first list-style code
  LAYOUT_MISC_REPORT = 10,   // "Misc. + above"
  LAYOUT_NOTES_REPORT = 11,  // "Notes + above"
  LAYOUT_DATES_REPORT = 12,  // "Dates + above"
  LAYOUT_PHONE_LIST = 15,    // "Phone list"
  LAYOUT_ADDRESS_LIST = 16,  // "Address + above"
  LAYOUT_SCREEN = 20,        // screens, date reports and calendars
};

constexpr bool list_style(std::uint8_t layout_code) {
  return layout_code >= LAYOUT_LIST_STYLE;
}

}  // namespace rostella
