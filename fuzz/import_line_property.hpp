// What must hold for any line of an import file, whatever its bytes: the line read as the text
// file layer reads it (UTF-8, else code page 437) and parsed gives values of at most 255
// characters; the name they make, exported and imported again, is the same name (a double
// quote exported as a blank); and an export line of text characters comes back byte for byte
// through the UTF-8 the export file is written in (a no-break space comes back as a blank). Shared by the
// libFuzzer target and the test that replays its corpus. Returns what failed, or nothing.
#pragma once

#include <string>
#include <string_view>

#include "data/text_file.hpp"
#include "platform/cp437.hpp"
#include "rules/exchange_line.hpp"

namespace rostella {

inline std::string import_line_fault(std::string_view bytes) {
  const std::string line = text_line_to_cp437(bytes);
  const ExchangeValues values = parse_import_line(line);
  for (const std::string& v : values)
    if (v.size() > kExchangeValueMax) return "a value longer than 255 characters";

  const NameRecord name = name_of_import(values, Text<4>());
  const std::string exported = export_line(name);
  const NameRecord again = name_of_import(parse_import_line(exported), Text<4>());
  if (export_line(again) != exported) return "export, import and export again differ";
  if (line.find('"') == std::string::npos && again != name) return "the name imported again differs";

  bool text_only = true;
  // Text characters: not the control bytes, and not 0xFF, the no-break space, read back as a blank.
  for (const char c : exported) {
    const auto b = static_cast<unsigned char>(c);
    text_only = text_only && b >= 0x20 && b != 0xFF;
  }
  if (text_only && text_line_to_cp437(cp437_to_utf8(exported)) != exported)
    return "the export line does not come back through UTF-8";
  return {};
}

}  // namespace rostella
