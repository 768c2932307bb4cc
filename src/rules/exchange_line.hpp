// The exchange line of EXPORT.FIL and IMPORT.FIL: sixteen comma-separated values, one name a
// line (title, first name, last name, company, the two address lines, city, state, zip,
// country, the four telephone numbers, the extension, and the eight category codes of 4
// characters each run together). Texts are code page 437, one byte a character; the text file
// layer turns them to and from UTF-8.
//
// Written, every value is quoted, without its trailing blanks, a double quote inside it written
// as a blank. Read, the format is wider: a value that begins with a double quote runs to the
// next quote that is not doubled (a doubled one stands for one quote, commas inside are
// ordinary), and whatever follows up to the next comma is ignored; an unquoted value runs to
// the next comma, taken as it stands; at most 255 characters of a value are kept; values
// missing at the end are empty, values past the sixteenth ignored. A line of any length is read.
#pragma once

#include <array>
#include <cstddef>
#include <string>
#include <string_view>

#include "data/record_schema.hpp"
#include "data/records.hpp"
#include "data/text.hpp"

namespace rostella {

inline constexpr std::size_t kExchangeValues = 16;
inline constexpr std::size_t kExchangeValueMax = 255;
using ExchangeValues = std::array<std::string, kExchangeValues>;

// The sixteen values of an import line.
ExchangeValues parse_import_line(std::string_view line);

// The export line of a name (as the name iterator delivers it: its key copies blanked), without
// its line end.
std::string export_line(const NameRecord& nam);
// The same into line (its storage kept from line to line).
void export_line_into(std::string& line, const NameRecord& nam);
// The fields export_line() reads: the fifteen texts and the eight categories.
FieldSet exchanged_fields();

// The name an import line stands for: fields 1 to 15 cut or blank-filled to their widths, every
// other field blank. The categories: with no selection category, the eight 4-character slots
// of value 16 with a..z in capitals; with one, that code alone in slot 1 (every imported name
// joins the selection).
NameRecord name_of_import(const ExchangeValues& values, const Text<4>& selection_category);

}  // namespace rostella
