// The selection filter and the field checks of the category form and the Selection screen.
#include "rules/selection_rules.hpp"

#include <gtest/gtest.h>

namespace rostella {
namespace {

// Slots count from 0, so slot 7 is the eighth category; slots not listed stay blank.
NameRecord name_with(std::initializer_list<std::pair<int, const char*>> slots) {
  NameRecord n;
  for (auto [slot, code] : slots) n.NAM_CATS[static_cast<std::size_t>(slot)] = code;
  return n;
}

TEST(SelectionFilter, BlankCategoryLetsEveryNameThrough) {
  SettingsRecord set;
  // A blank category switches the filter off, so even a name without any category passes.
  EXPECT_TRUE(in_selection(set, NameRecord{}));
  EXPECT_TRUE(in_selection(set, name_with({{0, "FAM"}})));
}

TEST(SelectionFilter, MatchesAnySlotIncludingTheEighth) {
  SettingsRecord set;
  set.SET_CATEGORY = "GOLF";
  EXPECT_TRUE(in_selection(set, name_with({{7, "GOLF"}})));
  EXPECT_TRUE(in_selection(set, name_with({{0, "FAM"}, {3, "GOLF"}})));
  EXPECT_FALSE(in_selection(set, name_with({{0, "FAM"}, {7, "WORK"}})));
  // Once a category is set, a name with no categories is left out.
  EXPECT_FALSE(in_selection(set, NameRecord{}));
}

TEST(SelectionFilter, ComparesWholeCodesNotPrefixes) {
  SettingsRecord set;
  set.SET_CATEGORY = "GO";
  // The code is compared at its full width of four, blanks included, so "GO" differs from "GOLF".
  EXPECT_FALSE(in_selection(set, name_with({{0, "GOLF"}})));
  EXPECT_TRUE(in_selection(set, name_with({{2, "GO"}})));
}

TEST(CategoryCode, Faults) {
  // Blanks that only fill up the end are fine, so "AB" passes. A blank before a later character is
  // a fault, whether it leads or stands in the middle.
  const struct {
    const char* code;
    CodeFault fault;
  } cases[] = {
      {"", CodeFault::Blank},
      {"    ", CodeFault::Blank},
      {"AB", CodeFault::None},
      {"ABCD", CodeFault::None},
      {"A B", CodeFault::EmbeddedBlank},
      {" AB", CodeFault::EmbeddedBlank},
      {"AB D", CodeFault::EmbeddedBlank},
  };
  for (const auto& c : cases) EXPECT_EQ(category_code_fault(Text<4>(c.code)), c.fault) << c.code;
}

TEST(SelectionChecks, MonthRange) {
  EXPECT_FALSE(selection_month_valid(0));
  EXPECT_TRUE(selection_month_valid(1));
  EXPECT_TRUE(selection_month_valid(12));
  EXPECT_FALSE(selection_month_valid(13));
  EXPECT_FALSE(selection_month_valid(99));
}

TEST(SelectionChecks, Year) {
  // The year may be left blank; otherwise both places must be digits. A lone "5" is filled up with
  // a blank and therefore fails, as does " 5".
  for (const char* ok : {"", "  ", "95", "00", "07"}) EXPECT_TRUE(selection_year_valid(Text<2>(ok))) << ok;
  for (const char* bad : {"AB", "9A", "A9", "-1", "5", " 5"})
    EXPECT_FALSE(selection_year_valid(Text<2>(bad))) << bad;
}

}  // namespace
}  // namespace rostella
