/*
 * Checks category codes and selection fields, and decides from the category slots whether a name
 * is selected.
 */
#include "rules/selection_rules.hpp"

#include <algorithm>

namespace rostella {

CodeFault category_code_fault(const Text<4>& code) {
  if (code.blank()) return CodeFault::Blank;
  const std::string typed = code.clipped();
  // clipped() has removed the trailing blanks, so "AB  " passes while "A B " and " AB " are
  // faults.
  if (typed.find(' ') != std::string::npos) return CodeFault::EmbeddedBlank;
  return CodeFault::None;
}

bool carries_category(const NameRecord& name, const Text<4>& code) {
  return std::any_of(name.NAM_CATS.begin(), name.NAM_CATS.end(),
                     [&](const Text<4>& slot) { return slot == code; });
}

bool in_selection(const SettingsRecord& settings, const NameRecord& name) {
  // This test must come first: a blank category selects every name, not just those with an empty
  // slot.
  if (settings.SET_CATEGORY.blank()) return true;
  return carries_category(name, settings.SET_CATEGORY);
}

FieldSet category_fields() {
  return FieldSet::of<NameRecord>({"NAM_CATS1", "NAM_CATS2", "NAM_CATS3", "NAM_CATS4", "NAM_CATS5",
                                   "NAM_CATS6", "NAM_CATS7", "NAM_CATS8"});
}

bool selection_month_valid(std::uint8_t month) {
  return month >= 1 && month <= 12;
}

bool selection_year_valid(const Text<2>& year) {
  if (year.blank()) return true;
  auto digit = [](char c) { return c >= '0' && c <= '9'; };
  // Both positions must be digits, so "5 " and " 5" fail.
  return digit(year[0]) && digit(year[1]);
}

}  // namespace rostella
