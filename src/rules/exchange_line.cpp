/*
 * Converts between a name record and a line of comma-separated values. Both directions visit the
 * text fields through text_fields, so one list sets their order, and the eight categories travel
 * as a sixteenth value. Writing goes through append_value, which normalises each value; reading
 * splits the line in parse_import_line first, and name_of_import then fits the values into a blank
 * record.
 */
#include "rules/exchange_line.hpp"

#include <algorithm>

namespace rostella {
namespace {

// Calls f(field) for the fifteen text fields of a name, in the order of the exchange line.
template <class R, class F>
void text_fields(R& nam, F&& f) {
  // Moving a field here shifts both export and import: title is values[0], extension values[14].
  f(nam.NAM_TITLE);
  f(nam.NAM_FIRST);
  f(nam.NAM_LAST);
  f(nam.NAM_COMPANY);
  f(nam.NAM_ADDR1);
  f(nam.NAM_ADDR2);
  f(nam.NAM_CITY);
  f(nam.NAM_STATE);
  f(nam.NAM_ZIP);
  f(nam.NAM_COUNTRY);
  f(nam.NAM_HOME);
  f(nam.NAM_WORK);
  f(nam.NAM_FAX);
  f(nam.NAM_OTHER);
  f(nam.NAM_EXT);
}

// A value quoted, a double quote inside it written as a blank, and then without its trailing
// blanks (so a value ending in a quote ends without a blank too).
void append_value(std::string& line, std::string_view value) {
  // An empty first value still leaves two quotes in line, so the comma before the second is not
  // missed.
  if (!line.empty()) line.push_back(',');
  line.push_back('"');
  const std::size_t at = line.size();
  while (!value.empty() && value.back() == ' ') value.remove_suffix(1);
  line.append(value);
  std::replace(line.begin() + static_cast<std::ptrdiff_t>(at), line.end(), '"', ' ');
  while (line.size() > at && line.back() == ' ') line.pop_back();
  line.push_back('"');
}

}  // namespace

ExchangeValues parse_import_line(std::string_view line) {
  ExchangeValues values;
  std::size_t pos = 0;
  for (std::string& value : values) {
    // A pos equal to the size is still a value, the empty one after a final comma; size + 1 marks
    // the end.
    if (pos > line.size()) break;  // the line ended: the rest are empty
    if (pos < line.size() && line[pos] == '"') {
      std::size_t i = pos + 1;
      for (; i < line.size(); ++i) {
        if (line[i] != '"') {
          // Past the limit bytes are dropped, but scanning goes on to find the closing quote.
          if (value.size() < kExchangeValueMax) value.push_back(line[i]);
        } else if (i + 1 < line.size() && line[i + 1] == '"') {
          if (value.size() < kExchangeValueMax) value.push_back('"');
          ++i;
        } else {
          break;  // the closing quote
        }
      }
      // With no closing quote, i is at the line's end, no comma is found and the remaining values
      // stay empty.
      const std::size_t comma = line.find(',', i);
      pos = comma == std::string_view::npos ? line.size() + 1 : comma + 1;
    } else {
      const std::size_t comma = line.find(',', pos);
      const std::size_t end = comma == std::string_view::npos ? line.size() : comma;
      value.assign(line.substr(pos, std::min(end - pos, kExchangeValueMax)));
      pos = comma == std::string_view::npos ? line.size() + 1 : comma + 1;
    }
  }
  return values;
}

std::string export_line(const NameRecord& nam) {
  std::string line;
  export_line_into(line, nam);
  return line;
}

void export_line_into(std::string& line, const NameRecord& nam) {
  line.clear();
  text_fields(nam, [&](const auto& field) { append_value(line, field.view()); });
  char cats[32];
  // A blank slot keeps its 4 bytes, so a later code returns to its own slot on import.
  for (std::size_t i = 0; i < nam.NAM_CATS.size(); ++i) nam.NAM_CATS[i].view().copy(cats + 4 * i, 4);
  append_value(line, std::string_view(cats, sizeof cats));
}

FieldSet exchanged_fields() {
  return FieldSet::of<NameRecord>({"NAM_TITLE", "NAM_FIRST", "NAM_LAST",  "NAM_COMPANY", "NAM_ADDR1",
                                   "NAM_ADDR2", "NAM_CITY",  "NAM_STATE", "NAM_ZIP",     "NAM_COUNTRY",
                                   "NAM_HOME",  "NAM_WORK",  "NAM_FAX",   "NAM_OTHER",   "NAM_EXT",
                                   "NAM_CATS1", "NAM_CATS2", "NAM_CATS3", "NAM_CATS4",   "NAM_CATS5",
                                   "NAM_CATS6", "NAM_CATS7", "NAM_CATS8"});
}

NameRecord name_of_import(const ExchangeValues& values, const Text<4>& selection_category) {
  NameRecord nam;
  std::size_t i = 0;
  text_fields(nam, [&](auto& field) { field = values[i++]; });
  if (selection_category.blank()) {
    // Filled to 32 characters so that a short value still has eight slots; index 1 reads
    // characters 5 to 8.
    const Text<32> codes(values[15]);
    for (std::size_t slot = 0; slot < nam.NAM_CATS.size(); ++slot)
      nam.NAM_CATS[slot] = Text<4>(codes.sub(4 * slot + 1, 4)).upper();
  } else {
    nam.NAM_CATS[0] = selection_category;
  }
  return nam;
}

}  // namespace rostella
