// vCard text (RFC 6350, version 4.0; RFC 2426, version 3.0; and the 2.1 habits that phones still
// write): content lines read into properties, and written back. Pure functions on UTF-8 text.
//
// Reading unfolds continuation lines (a line that begins with a blank or a tab), takes LF and
// CR LF line ends alike, decodes ENCODING=QUOTED-PRINTABLE values (with their soft line breaks)
// and values in another CHARSET (ISO-8859-1 and windows-1252) into UTF-8, and reads a 2.1
// parameter without a name ("TEL;WORK;FAX:") as a TYPE. The cards of a file are kept apart by
// BEGIN:VCARD and END:VCARD; a card that cannot be read is reported with its first line number
// and skipped, and the cards around it are read.
#pragma once

#include <string>
#include <string_view>
#include <utility>
#include <vector>

namespace rostella {

struct VcardProperty {
  std::string name;  // upper case, without its group ("TEL" of "item1.TEL")
  std::vector<std::pair<std::string, std::string>> params;  // names upper case; one a value
  std::string value;                                        // decoded to UTF-8, escapes still in
  int line = 0;

  // Whether a parameter `name` has the value `value` (case-insensitive; TYPE values of a list).
  bool has_param(std::string_view name, std::string_view value) const;
};

struct Vcard {
  int line = 0;  // of its BEGIN:VCARD
  std::vector<VcardProperty> properties;
  // The first property of that name, or nullptr.
  const VcardProperty* first(std::string_view name) const;
};

struct VcardFile {
  std::vector<Vcard> cards;
  struct Error {
    int line = 0;
    std::string text;
  };
  std::vector<Error> errors;  // one a card skipped
};

VcardFile parse_vcards(std::string_view text);

// A text value with its escapes undone (\n \N a line break, \, \; \\ themselves).
std::string vcard_unescape(std::string_view value);
// A text value escaped for writing (backslash, comma, semicolon, line break).
std::string vcard_escape(std::string_view text);
// The components of a structured value (split on ';'), each a list (split on ','), unescaped.
std::vector<std::vector<std::string>> vcard_components(std::string_view value);

// A content line folded at 75 octets (never inside a UTF-8 character), ended by CR LF.
std::string vcard_fold(std::string_view line);

}  // namespace rostella
