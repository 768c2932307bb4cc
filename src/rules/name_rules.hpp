// The rules that give every screen and output the same view of a name, as pure functions of a
// name record: the one-line name, the last-name/company substitution kept for the keys, the
// name list's row and ditto marks, the locator's key values and the name form's field checks.
// The procedures call these on the shared buffers; tests call them directly.
#pragma once

#include <array>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "data/name_keys.hpp"
#include "data/record_schema.hpp"
#include "data/records.hpp"
#include "data/text.hpp"
#include "rules/layout_code.hpp"

namespace rostella {

// A list-style LAYOUT_CODE gives "Last, First" for lists and reports, the label style "Title
// First Last" for addresses. The record must have its substitutions undone (a blank last name really blank).
Text<33> name_line(const NameRecord& nam, std::uint8_t layout_code);
// The fields name_line() reads.
FieldSet name_line_fields();

// fix_keys() and undo_substitutions(), the key substitution of a name: data/name_keys.hpp.

// ---- The name list ---------------------------------------------------------------------

enum class NameOrder { Name, Company };

// The texts of the two orders: title, F7 legend, marker legend, column headings.
struct OrderTexts {
  std::string_view title;
  std::string_view f7_legend;
  std::string_view marker_legend;
  std::string_view column1_heading;
  std::string_view column2_heading;
};
const OrderTexts& order_texts(NameOrder order);

// One row of the name list, cut to its columns.
struct NameRow {
  Text<1> marker;
  Text<21> column1;
  Text<21> column2;
  Text<17> city;
  Text<3> state;
  Text<11> zip_or_country;
};

// The row for a name read with its substitutions undone; `line` is its list-style name line.
NameRow name_row(const NameRecord& nam, const Text<33>& line, NameOrder order);

// What a row of the list keeps to find its name again: the record number and the key fields as
// they were read, upper-cased.
struct NameKeys {
  std::int32_t recno = 0;
  Text<5> last1;   // last name 1..5
  Text<10> last6;  // last name 6..15
  Text<5> first1;  // first name 1..5
  Text<15> comp1;  // company 1..15
};
NameKeys name_keys(const NameRecord& stored, std::int32_t recno);
// Put the kept key fields back into a record buffer, ready to position a key on them.
void load_keys(NameRecord& nam, const NameKeys& keys);
// The key fields a typed locator positions on: in name order the locator is the last name
// (1..5 and 6..15) with a blank first name, in company order the company with a blank last name.
void load_locator(NameRecord& nam, std::string_view locator, NameOrder order);

// Name order shows a repeated column-1 text as a ditto mark; the first row of a page always
// shows its full text. `texts` are the page's real column-1 texts, top to bottom.
inline constexpr std::string_view kDittoMark = "   \"";
std::vector<Text<21>> ditto_marked(const std::vector<Text<21>>& texts);

// ---- The name form ---------------------------------------------------------------------

// The checks of the name form's fields; each gives the refusal text, or nothing when it passes.
std::optional<std::string_view> check_last_name(const NameRecord& nam);
std::optional<std::string_view> check_company(const NameRecord& nam);

// The form keeps the key fields of the last name it added (as stored, not upper-cased) and
// puts them back into the buffer when it is left, so the caller's list lands on that name.
NameKeys stored_keys(const NameRecord& stored);

}  // namespace rostella
