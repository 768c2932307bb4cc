// The exchange line: the import parser as one table, the export line written by hand from its
// format, and the name an import line gives (widths, categories).
#include "rules/exchange_line.hpp"

#include <gtest/gtest.h>

#include <map>
#include <string>
#include <vector>

namespace rostella {
namespace {

// The values a line should give, by position (1 to 16); every value not named is empty.
using Expected = std::map<int, std::string>;

// A value counts as quoted only when a quote is its first character. Commas are then text, two
// quotes stand for one, and whatever follows the closing quote is dropped up to the next comma.
TEST(ImportLine, ParsesAsTheFormatSays) {
  struct Case {
    const char* what;
    std::string line;
    Expected values;
  };
  // Longer than the 255 characters kept. The value "next" after it shows that the remaining 45 are
  // skipped and do not spill into the following value.
  const std::string long_value(300, 'x');
  const std::vector<Case> cases = {
      {"an empty line", "", {}},
      {"quoted values", R"("Mr","Ann","Smith")", {{1, "Mr"}, {2, "Ann"}, {3, "Smith"}}},
      {"a comma inside quotes is text",
       R"("","","Smith, Jr.","A, B & Co")",
       {{3, "Smith, Jr."}, {4, "A, B & Co"}}},
      {"a doubled quote is one quote", R"("","Ann ""Nan""","Smith")", {{2, "Ann \"Nan\""}, {3, "Smith"}}},
      {"a doubled quote first in the value; an empty quoted value", R"("""","","x")", {{1, "\""}, {3, "x"}}},
      {"text after the closing quote is ignored",
       R"("Mr" junk,"Ann"x"y,Smith)",
       {{1, "Mr"}, {2, "Ann"}, {3, "Smith"}}},
      {"unquoted values are taken as they stand",
       R"( Mr , Ann,Smith  ,"Co")",
       {{1, " Mr "}, {2, " Ann"}, {3, "Smith  "}, {4, "Co"}}},
      {"a quote inside an unquoted value stays", R"(Ann "Nan",Smith)", {{1, "Ann \"Nan\""}, {2, "Smith"}}},
      {"empty values between commas", ",,Smith,,", {{3, "Smith"}}},
      {"a quote never closed runs to the end of the line", R"("Ann,Smith)", {{1, "Ann,Smith"}}},
      {"values past the sixteenth are ignored",
       "1,2,3,4,5,6,7,8,9,10,11,12,13,14,15,16,17,18",
       {{1, "1"},
        {2, "2"},
        {3, "3"},
        {4, "4"},
        {5, "5"},
        {6, "6"},
        {7, "7"},
        {8, "8"},
        {9, "9"},
        {10, "10"},
        {11, "11"},
        {12, "12"},
        {13, "13"},
        {14, "14"},
        {15, "15"},
        {16, "16"}}},
      {"at most 255 characters of a quoted value",
       "\"" + long_value + "\",\"next\"",
       {{1, std::string(255, 'x')}, {2, "next"}}},
      {"at most 255 characters of an unquoted value",
       long_value + ",next",
       {{1, std::string(255, 'x')}, {2, "next"}}},
      {"code page 437 letters pass as they are",
       "\"M\x81ller\",\"Zo\x89\"",
       {{1, "M\x81ller"}, {2, "Zo\x89"}}},
  };
  for (const auto& c : cases) {
    const ExchangeValues got = parse_import_line(c.line);
    // All sixteen positions are compared, so a value landing in the wrong place fails even where
    // the row names only a few.
    for (int i = 1; i <= 16; ++i) {
      const auto it = c.values.find(i);
      EXPECT_EQ(got[static_cast<std::size_t>(i - 1)], it == c.values.end() ? "" : it->second)
          << c.what << ": value " << i << " of " << c.line;
    }
  }
}

NameRecord sample_name() {
  NameRecord n;
  n.NAM_TITLE = "Dr.";
  n.NAM_FIRST = "Ann";
  n.NAM_LAST = "Smith";
  // The comma must survive the export inside its quotes; the double quotes do not.
  n.NAM_COMPANY = "Smith, Jones & \"Co\"";
  n.NAM_ADDR1 = "  12 High St.";
  n.NAM_CITY = "Springfield";
  n.NAM_STATE = "IL";
  n.NAM_ZIP = "62701";
  n.NAM_HOME = "555-1234";
  n.NAM_EXT = "12";
  n.NAM_CATS[0] = "A";
  n.NAM_CATS[1] = "VIP";
  n.NAM_CHANGED = 80000;
  n.NAM_NOCOMP = 0;
  return n;
}

// Double quotes inside a value are exported as blanks, and trailing blanks are then cut. The
// company therefore shows two blanks before Co and none after it. The categories share the
// sixteenth value, four characters to a slot, so A is filled to four before VIP follows.
TEST(ExportLine, QuotedValuesWithoutTrailingBlanks) {
  EXPECT_EQ(export_line(sample_name()),
            R"("Dr.","Ann","Smith","Smith, Jones &  Co","  12 High St.","","Springfield","IL","62701","",)"
            R"("555-1234","","","","12","A   VIP")");
  EXPECT_EQ(export_line(NameRecord{}), R"("","","","","","","","","","","","","","","","")");
  // A category in the last slot keeps the blanks of the slots before it.
  NameRecord n;
  n.NAM_LAST = "X";
  n.NAM_CATS[7] = "LAST";
  std::string expected = R"("","","X",)";
  for (int i = 4; i <= 15; ++i) expected += R"("",)";
  // Seven blank slots of four characters make the 28 blanks.
  EXPECT_EQ(export_line(n), expected + "\"" + std::string(28, ' ') + "LAST\"");
}

// The last value is cut into pieces of four and put in upper case. Its 26 characters fill six
// slots and leave "90" for the seventh, so the eighth stays blank.
TEST(ImportName, FieldsAreCutOrFilledAndCategoriesFollowTheSelection) {
  ExchangeValues v = parse_import_line(
      R"("Prof. Emeritus Dr.","Ann","Smith","","","","Springfield","ILL.","62701-1234-9","","","","","","12345",)"
      R"("ab  cd  VIP xyzw1234567890")");
  // A blank selection category keeps the codes of the file.
  NameRecord n = name_of_import(v, Text<4>());
  EXPECT_EQ(n.NAM_TITLE, "Prof. Emerit");  // 12 characters
  EXPECT_EQ(n.NAM_STATE, "ILL");
  EXPECT_EQ(n.NAM_ZIP, "62701-1234");
  EXPECT_EQ(n.NAM_EXT, "1234");
  // The view shows the full width of the field: 3 letters and 17 blanks.
  EXPECT_EQ(n.NAM_FIRST.view(), "Ann" + std::string(17, ' '));
  EXPECT_EQ(n.NAM_CATS[0], "AB");
  EXPECT_EQ(n.NAM_CATS[1], "CD");
  EXPECT_EQ(n.NAM_CATS[2], "VIP");
  EXPECT_EQ(n.NAM_CATS[3], "XYZW");
  EXPECT_EQ(n.NAM_CATS[4], "1234");
  EXPECT_EQ(n.NAM_CATS[5], "5678");
  EXPECT_EQ(n.NAM_CATS[6], "90");
  EXPECT_TRUE(n.NAM_CATS[7].blank());
  EXPECT_EQ(n.NAM_CHANGED, 0);
  EXPECT_EQ(n.NAM_NOLAST, 0);

  // With a selection category the file's codes are dropped.
  n = name_of_import(v, Text<4>("FRND"));
  EXPECT_EQ(n.NAM_CATS[0], "FRND");
  // The selection replaces the whole set of codes, not just the first slot.
  for (std::size_t i = 1; i < 8; ++i) EXPECT_TRUE(n.NAM_CATS[i].blank()) << i;

  // Three values: the rest blank.
  n = name_of_import(parse_import_line("Mr,Ann,Smith"), Text<4>());
  EXPECT_EQ(n.NAM_LAST, "Smith");
  EXPECT_TRUE(n.NAM_COMPANY.blank());
  EXPECT_TRUE(n.NAM_CATS[0].blank());
}

// What export writes, import reads back: every field of a name with commas, blanks inside and
// letters of the code page.
TEST(ExchangeLine, ExportThenImportGivesTheNameBack) {
  NameRecord n = sample_name();
  // The sample's double quotes would come back as blanks, so this company has none.
  n.NAM_COMPANY = "Smith, Jones & Co";
  n.NAM_FIRST = "Zo\x89 Ren\x82";
  n.NAM_COUNTRY = "\x99sterreich";
  n.NAM_OTHER = "+43 1 234";
  n.NAM_FAX = "fax";
  n.NAM_WORK = "work";
  n.NAM_ADDR2 = "Flat 2";
  // The time of change is not among the sixteen values and an imported name has 0 there, so it
  // must be 0 here for the whole records to compare equal.
  n.NAM_CHANGED = 0;
  EXPECT_EQ(name_of_import(parse_import_line(export_line(n)), Text<4>()), n);
}

}  // namespace
}  // namespace rostella
