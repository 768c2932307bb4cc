// The address block and the salutation of a name, as pure functions of the name and settings
// records. Every label, envelope, card, report and merge line takes its address from here.
// The name record must have its last-name/company substitutions undone.
#pragma once

#include <array>
#include <cstdint>
#include <string>

#include "data/record_schema.hpp"
#include "data/records.hpp"
#include "data/text.hpp"
#include "rules/layout_code.hpp"

namespace rostella {

struct AddressBlock {
  Text<33> name_line;             // in the style of the layout code
  std::array<Text<33>, 5> lines;  // a block of up to four lines starts on line 2
  bool overflow = false;          // the country did not fit
};

// A label-style LAYOUT_CODE: address-order name, OCR capitals when SET_OCR_FORMAT is "Y"; a
// list-style one: report style (list-order name, company first when SET_REPORT_SEQ is 2).
AddressBlock address_block(const NameRecord& nam, const SettingsRecord& set, std::uint8_t layout_code);

// The letter salutation: the default when it overrides, "Title Last:", the default, or
// "Sir or Madam:".
std::string salutation(const NameRecord& nam, const SettingsRecord& set);

// The fields address_block() and salutation() read.
FieldSet address_block_fields();

}  // namespace rostella
