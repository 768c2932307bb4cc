// The address block in label and report style, the country overflow, OCR capitals, and the
// salutation rules.
#include "rules/address_block.hpp"

#include <gtest/gtest.h>

#include <array>
#include <string>

namespace rostella {
namespace {

using Lines = std::array<std::string, 5>;

// Blank lines are kept as empty strings, so a comparison also pins down where in the block the
// text starts.
Lines clipped(const AddressBlock& b) {
  Lines out;
  for (std::size_t i = 0; i < 5; ++i) out[i] = b.lines[i].clipped();
  return out;
}

// Fills exactly five lines: name, company, two street lines and the city line. Tests clear
// NAM_ADDR2 to free one, or add a country to go past five.
NameRecord full_name() {
  NameRecord n;
  n.NAM_TITLE = "Mr";
  n.NAM_FIRST = "John";
  n.NAM_LAST = "Smith";
  n.NAM_COMPANY = "Smith & Sons";
  n.NAM_ADDR1 = "12 High Street";
  n.NAM_ADDR2 = "Suite 4";
  n.NAM_CITY = "Springfield";
  n.NAM_STATE = "IL";
  n.NAM_ZIP = "62701";
  return n;
}

TEST(AddressBlock, ShortBlockStartsOnTheSecondLine) {
  NameRecord n;
  n.NAM_LAST = "Smith";
  n.NAM_ZIP = "62701";
  const AddressBlock b = address_block(n, SettingsRecord{}, 1);
  // Two lines of text leave the first line blank and begin at index 1; so do three or four in the
  // tests below. Five begin at index 0.
  EXPECT_EQ(clipped(b), (Lines{"", "Smith", "62701", "", ""}));
  EXPECT_FALSE(b.overflow);
}

TEST(AddressBlock, FiveLinesFillTheBlockAndTheCountryJoinsTheLastOrOverflows) {
  NameRecord n = full_name();
  EXPECT_EQ(clipped(address_block(n, SettingsRecord{}, 1)),
            (Lines{"Mr John Smith", "Smith & Sons", "12 High Street", "Suite 4", "Springfield, IL  62701"}));

  n.NAM_COUNTRY = "USA";
  AddressBlock b = address_block(n, SettingsRecord{}, 1);
  // No line is free, so the country follows the city line after one space.
  EXPECT_EQ(b.lines[4].clipped(), "Springfield, IL  62701 USA");
  EXPECT_FALSE(b.overflow);

  // 22 + 10 characters is 32, still under 33.
  n.NAM_COUNTRY = "Luxembourg";
  b = address_block(n, SettingsRecord{}, 1);
  EXPECT_EQ(b.lines[4].clipped(), "Springfield, IL  62701 Luxembourg");
  EXPECT_FALSE(b.overflow);

  // 22 + 13 characters is 35, past the limit: the country is left off the block and overflow tells
  // the caller so.
  n.NAM_COUNTRY = "Liechtenstein";
  b = address_block(n, SettingsRecord{}, 1);
  EXPECT_EQ(b.lines[4].clipped(), "Springfield, IL  62701");
  EXPECT_TRUE(b.overflow);

  // With room in the block the country takes a line of its own.
  n.NAM_ADDR2.clear();
  b = address_block(n, SettingsRecord{}, 1);
  // The emptied street line leaves no gap; the lines after it move up.
  EXPECT_EQ(clipped(b), (Lines{"Mr John Smith", "Smith & Sons", "12 High Street", "Springfield, IL  62701",
                               "Liechtenstein"}));
  EXPECT_FALSE(b.overflow);
}

TEST(AddressBlock, OcrCapitalsOnLabelsOnlyAndReportOrder) {
  NameRecord n = full_name();
  n.NAM_ADDR2.clear();
  SettingsRecord set;
  set.SET_OCR_FORMAT = "Y";
  // Besides the capitals, the OCR city line loses its comma and has one space before the ZIP
  // instead of two.
  EXPECT_EQ(clipped(address_block(n, set, 1)),
            (Lines{"", "MR JOHN SMITH", "SMITH & SONS", "12 HIGH STREET", "SPRINGFIELD IL 62701"}));
  // With 10 as the last argument the same settings give report style: no OCR capitals, the last
  // name first and the title dropped.
  EXPECT_EQ(clipped(address_block(n, set, 10)),
            (Lines{"", "Smith, John", "Smith & Sons", "12 High Street", "Springfield, IL  62701"}));
  // Sequence 2 puts the company ahead of the name in a report.
  set.SET_REPORT_SEQ = 2;
  EXPECT_EQ(clipped(address_block(n, set, 12)),
            (Lines{"", "Smith & Sons", "Smith, John", "12 High Street", "Springfield, IL  62701"}));
  // Labels keep the name first whatever the report sequence.
  EXPECT_EQ(address_block(n, set, 1).lines[1].clipped(), "MR JOHN SMITH");
}

TEST(AddressBlock, CityLineVariantsAndCompanyOnly) {
  // The separators depend on which parts are filled: a ZIP alone stands bare, a state alone is
  // followed by three spaces, a city without a state by two and no comma, and nothing trails the
  // state when the ZIP is blank.
  struct Case {
    std::string_view city, state, zip, line;
  } cases[] = {
      {"", "", "62701", "62701"},
      {"", "IL", "62701", "IL   62701"},
      {"Springfield", "", "62701", "Springfield  62701"},
      {"Springfield", "ILL", "", "Springfield, ILL"},
  };
  for (const auto& c : cases) {
    NameRecord n;
    n.NAM_COMPANY = "Acme";  // company-only: no name line, the block starts with the company
    n.NAM_CITY = c.city;
    n.NAM_STATE = c.state;
    n.NAM_ZIP = c.zip;
    const AddressBlock b = address_block(n, SettingsRecord{}, 1);
    // The missing name is blank in name_line and takes up no line of the block, so the company is
    // the first text in it.
    EXPECT_TRUE(b.name_line.blank());
    EXPECT_EQ(clipped(b), (Lines{"", "Acme", std::string(c.line), "", ""})) << c.city << "|" << c.state;
  }
}

// An override with a default filled in wins; next comes title and last name with a colon; without
// a title, the default; without that, "Sir or Madam:". A last name alone is not enough to greet by
// name, as the last two rows show.
TEST(Salutation, RulesInOrder) {
  struct Case {
    std::string_view override_flag, def, title, last, expected;
  } cases[] = {
      {"Y", "Dear Friend:", "Dr", "Smith", "Dear Friend:        "},
      {"Y", "", "Dr", "Smith", "Dr Smith:"},  // an override with no default is ignored
      {"N", "Dear Friend:", "Dr", "Smith", "Dr Smith:"},
      {"N", "Dear Friend:", "", "Smith", "Dear Friend:        "},
      {"N", "", "", "Smith", "Sir or Madam:"},
  };
  for (const auto& c : cases) {
    SettingsRecord set;
    set.SET_SALUT_OVERRIDE = c.override_flag;
    set.SET_DEF_SALUT = c.def;
    NameRecord n;
    n.NAM_TITLE = c.title;
    n.NAM_FIRST = "John";  // never used
    n.NAM_LAST = c.last;
    EXPECT_EQ(salutation(n, set), c.expected) << c.override_flag << "|" << c.def << "|" << c.title;
  }
}

}  // namespace
}  // namespace rostella
