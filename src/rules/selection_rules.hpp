// The rules of the category table and the selection, as functions of records: the checks of
// the category code and of the selection fields, and the test that decides whether a name
// belongs to the selection. The screens and INCL_CAT call these; they touch no file.
#pragma once

#include <cstdint>
#include <string_view>

#include "data/record_schema.hpp"
#include "data/records.hpp"

namespace rostella {

// Texts of the selection description line.
inline constexpr std::string_view ALL_NAMES_TEXT = "** All Names **";
inline constexpr std::string_view INVALID_CATEGORY_TEXT = "** Invalid Category **";

// Messages of the category form.
inline constexpr std::string_view NO_IMBEDDED_BLANKS_TEXT = "No imbedded blanks";
inline constexpr std::string_view DUPLICATE_CATEGORY_TEXT = "Duplicate Category";

// What is wrong with a category code as typed: nothing, all blank, or a blank inside the code
// once its trailing blanks are gone (a leading blank counts as inside).
enum class CodeFault { None, Blank, EmbeddedBlank };
CodeFault category_code_fault(const Text<4>& code);

// The name carries code in one of its eight category slots.
bool carries_category(const NameRecord& name, const Text<4>& code);

// The name belongs to the selection: SET_CATEGORY is blank, or the name carries it.
bool in_selection(const SettingsRecord& settings, const NameRecord& name);
// The eight category slots: what carries_category() and in_selection() read of a name.
FieldSet category_fields();

// A month of the selection's month range: 1 to 12.
bool selection_month_valid(std::uint8_t month);

// The selection's starting year: blank (no year) or two digits. A single digit is refused,
// since the date routines compare the year text with the two-digit DAT_YEAR as it stands.
bool selection_year_valid(const Text<2>& year);

}  // namespace rostella
