// The name line, the key substitution, the list row and its ditto marks, the locator's key
// values and the name form's field checks, on records built in the test.
#include "rules/name_rules.hpp"

#include <gtest/gtest.h>

namespace rostella {
namespace {

// Builds a record from the four fields these tests vary. The rest keep their defaults, so a test
// that needs an address, zip or country sets it on the returned copy.
NameRecord name(std::string_view title, std::string_view first, std::string_view last,
                std::string_view company = "") {
  NameRecord n;
  n.NAM_TITLE = title;
  n.NAM_FIRST = first;
  n.NAM_LAST = last;
  n.NAM_COMPANY = company;
  return n;
}

// One record with both expected renderings: list is what layouts 20 and 10 give, address is what
// layout 1 gives.
struct LineCase {
  std::string_view title, first, last, list, address;
};

TEST(NameLine, WorkedExamplesInBothStyles) {
  // The list form shows the title, in brackets, when there is no first name. The address form puts
  // the title in front and, when "and" or "&" joins several first names, keeps the first of them;
  // "John, Mary" has no joining word and stays whole. The 32-character limit counts the three
  // fields without separators: Dr (2) + Maximilianos (12) + Rumpelstiltskinson (18) = 32 gives
  // "M.", while Maximiliano makes 31 and is kept.
  const LineCase cases[] = {
      {"Dr", "", "Smith", "Smith, (Dr)", "Dr Smith"},
      {"", "John", "Smith", "Smith, John", "John Smith"},
      {"Mr", "John and Mary", "Smith", "Smith, John and Mary", "Mr John Smith"},
      {"Mr", "John & Mary", "Smith", "Smith, John & Mary", "Mr John Smith"},
      {"Mr", "John, Paul and Mary", "Smith", "Smith, John, Paul and Mary", "Mr John Smith"},
      {"Mr", "John, Mary", "Smith", "Smith, John, Mary", "Mr John, Mary Smith"},
      {"Mr", "JOHN AND MARY", "Smith", "Smith, JOHN AND MARY", "Mr JOHN Smith"},
      {"", "", "Smith", "Smith", "Smith"},
      {"", "", "", "", ""},
      // Title, first-name part and last name of 32 characters or more: the first initial.
      {"Dr", "Maximilianos", "Rumpelstiltskinson", "Rumpelstiltskinson, Maximilianos",
       "Dr M. Rumpelstiltskinson"},
      // 31 characters still take the whole first-name part.
      {"Dr", "Maximiliano", "Rumpelstiltskinson", "Rumpelstiltskinson, Maximiliano",
       "Dr Maximiliano Rumpelstiltskinson"},
  };
  // Each record goes through all three layouts. The results are clipped first, so the blanks that
  // fill the fixed-width line do not count.
  for (const auto& c : cases) {
    const NameRecord n = name(c.title, c.first, c.last);
    EXPECT_EQ(name_line(n, 20).clipped(), c.list) << c.title << "|" << c.first << "|" << c.last;
    EXPECT_EQ(name_line(n, 10).clipped(), c.list) << c.title << "|" << c.first << "|" << c.last;
    EXPECT_EQ(name_line(n, 1).clipped(), c.address) << c.title << "|" << c.first << "|" << c.last;
  }
}

TEST(NameLine, LongResultIsCutAt33) {
  // The last name has 20 characters and its field keeps 19. With ", " that makes 21, which leaves
  // 12 of the 33 for the first name: "Bartholomew" and the blank after it. That blank belongs to
  // the result, so view() is compared instead of clipped().
  const NameRecord n = name("", "Bartholomew Jonathan", "Featherstonehaugh-Wy");
  EXPECT_EQ(name_line(n, 20).view(), "Featherstonehaugh-W, Bartholomew ");
}

TEST(FixKeys, FillsEachFromTheOtherAndUndoes) {
  // A company-only name with a 30-character company: the last name takes 19 of them.
  NameRecord company_only = name("", "", "", "Consolidated Widgets Worldwide");
  // The flags record which field was borrowed: NAM_NOLAST is 1 because the last name now holds
  // company text, and NAM_NOCOMP stays 0.
  fix_keys(company_only);
  EXPECT_EQ(company_only.NAM_LAST.view(), "Consolidated Widget");
  EXPECT_EQ(company_only.NAM_NOLAST, 1);
  EXPECT_EQ(company_only.NAM_NOCOMP, 0);
  // Undoing blanks the borrowed last name and leaves the real company at its full 30 characters.
  undo_substitutions(company_only);
  EXPECT_TRUE(company_only.NAM_LAST.blank());
  EXPECT_EQ(company_only.NAM_COMPANY.clipped(), "Consolidated Widgets Worldwide");

  NameRecord no_company = name("", "Ann", "Lee");
  // The flag starts at 0, so the 1 expected below can only come from fix_keys.
  no_company.NAM_NOCOMP = 0;
  fix_keys(no_company);
  EXPECT_EQ(no_company.NAM_COMPANY.clipped(), "Lee");
  EXPECT_EQ(no_company.NAM_NOCOMP, 1);
  EXPECT_EQ(no_company.NAM_NOLAST, 0);

  // A rewrite of a name that has since gained a company clears the flag again.
  undo_substitutions(no_company);
  no_company.NAM_COMPANY = "Acme";
  fix_keys(no_company);
  EXPECT_EQ(no_company.NAM_NOCOMP, 0);
  EXPECT_EQ(no_company.NAM_COMPANY.clipped(), "Acme");

  // With both fields blank there is nothing to borrow: both flags are raised and both keys remain
  // blank.
  NameRecord neither = name("", "", "");
  fix_keys(neither);
  EXPECT_EQ(neither.NAM_NOLAST, 1);
  EXPECT_EQ(neither.NAM_NOCOMP, 1);
  EXPECT_TRUE(neither.NAM_LAST.blank());
  EXPECT_TRUE(neither.NAM_COMPANY.blank());
}

// One list row: the record, the order the list is in, and the expected marker and columns. The
// text in what names the failing case.
struct RowCase {
  const char* what;
  NameRecord nam;
  NameOrder order;
  std::string_view marker, col1, col2;
};

TEST(NameRow, MarkerAndColumnsInBothOrders) {
  // The three records are not passed through fix_keys, so name_row meets the last name or company
  // still blank.
  NameRecord company_only = name("", "", "", "Acme Tool and Die Works Ltd");
  company_only.NAM_ADDR1 = "1 Main St";
  NameRecord no_company = name("", "Ann", "Lee");
  no_company.NAM_ADDR1 = "2 Elm St";
  NameRecord both = name("Dr", "", "Smith", "Smith & Sons");
  both.NAM_ADDR1 = "3 Oak St";

  // The star marks a row whose own key for the current order is missing, such as a company without
  // a last name in name order. Column 1 then falls back on the other name and column 2 shows the
  // address. When both names exist, column 2 holds the one the order does not sort by. Column 1 is
  // 21 wide, which cuts the company after "Wor".
  const RowCase cases[] = {
      {"company only, name order", company_only, NameOrder::Name, "*", "Acme Tool and Die Wor", "1 Main St"},
      {"company only, company order", company_only, NameOrder::Company, "", "Acme Tool and Die Wor",
       "1 Main St"},
      {"no company, name order", no_company, NameOrder::Name, "", "Lee, Ann", "2 Elm St"},
      {"no company, company order", no_company, NameOrder::Company, "*", "Lee, Ann", "2 Elm St"},
      {"both, name order", both, NameOrder::Name, "", "Smith, (Dr)", "Smith & Sons"},
      {"both, company order", both, NameOrder::Company, "", "Smith & Sons", "Smith, (Dr)"},
  };
  for (const auto& c : cases) {
    const NameRow row = name_row(c.nam, name_line(c.nam, 20), c.order);
    EXPECT_EQ(row.marker.clipped(), c.marker) << c.what;
    EXPECT_EQ(row.column1.clipped(), c.col1) << c.what;
    EXPECT_EQ(row.column2.clipped(), c.col2) << c.what;
  }
}

TEST(NameRow, CountryReplacesZip) {
  NameRecord n = name("", "", "Lee");
  n.NAM_ZIP = "12345";
  EXPECT_EQ(name_row(n, name_line(n, 20), NameOrder::Name).zip_or_country.clipped(), "12345");
  // The zip is still set here, so the country wins over it and is cut to the 11 characters of the
  // shared column.
  n.NAM_COUNTRY = "United Kingdom";
  EXPECT_EQ(name_row(n, name_line(n, 20), NameOrder::Name).zip_or_country.view(), "United King");
}

TEST(Ditto, RepeatsBelowTheFirstRowShowTheMark) {
  std::vector<Text<21>> texts;
  for (std::string_view t : {"Smith, John", "Smith, John", "Smith, John", "Taylor", "Smith, John"})
    texts.emplace_back(t);
  // The comparison is with the text of the row above, not with what that row shows: row 2 gets a
  // mark although row 1 shows one too. Row 4 follows "Taylor" and so appears in full again, even
  // though the same name stood higher up.
  const auto shown = ditto_marked(texts);
  ASSERT_EQ(shown.size(), texts.size());
  EXPECT_EQ(shown[0].clipped(), "Smith, John");  // a page starting with a repeat shows it in full
  EXPECT_EQ(shown[1].clipped(), kDittoMark);
  EXPECT_EQ(shown[2].clipped(), kDittoMark);
  EXPECT_EQ(shown[3].clipped(), "Taylor");
  EXPECT_EQ(shown[4].clipped(), "Smith, John");
}

TEST(Keys, RowKeysAreUpperCasedAndLocatorFillsTheOrdersKey) {
  NameRecord stored = name("", "Johnathan", "van der Berghausen", "Acme corporation");
  // The last name is split over two keys, characters 1 to 5 and 6 to 15, so "van der Berghausen"
  // gives "VAN D" and "ER BERGHAU". The record number is passed through.
  const NameKeys k = name_keys(stored, 42);
  EXPECT_EQ(k.recno, 42);
  EXPECT_EQ(k.last1.view(), "VAN D");
  EXPECT_EQ(k.last6.view(), "ER BERGHAU");
  EXPECT_EQ(k.first1.view(), "JOHNA");
  EXPECT_EQ(k.comp1.view(), "ACME CORPORATIO");

  // load_locator overwrites key fields in place, so every case starts from a new copy of the
  // stored record.
  NameRecord buf = stored;
  load_locator(buf, "smi", NameOrder::Name);
  EXPECT_EQ(buf.NAM_LAST.view(), "smi            sen ");  // 1..15 from the locator, 16..19 untouched
  // The first-name key is blanked as well; otherwise the search would still carry "Johna" from the
  // record that was in the buffer.
  EXPECT_EQ(buf.NAM_FIRST.sub(1, 5), "     ");
  buf = stored;
  // Ten characters reach past the first five, so this locator fills parts of both last-name keys.
  load_locator(buf, "abcdefghij", NameOrder::Name);
  EXPECT_EQ(buf.NAM_LAST.sub(1, 15), "abcdefghij     ");
  buf = stored;
  // In company order the locator goes into the company, and the start of the last name is blanked.
  load_locator(buf, "acme", NameOrder::Company);
  EXPECT_EQ(buf.NAM_COMPANY.sub(1, 15), "acme           ");
  EXPECT_EQ(buf.NAM_LAST.sub(1, 5), "     ");

  NameRecord back;
  // Unlike name_keys, stored_keys keeps the case of the record, so loading the keys gives back
  // "Johna" and not "JOHNA". Only the key parts are compared, since the keys do not hold the rest
  // of each field.
  load_keys(back, stored_keys(stored));
  EXPECT_EQ(back.NAM_LAST.sub(1, 15), stored.NAM_LAST.sub(1, 15));
  EXPECT_EQ(back.NAM_FIRST.sub(1, 5), "Johna");
  EXPECT_EQ(back.NAM_COMPANY.sub(1, 15), "Acme corporatio");
}

TEST(FormChecks, LastNameAndCompany) {
  // An empty optional means the field passes. The two checks are independent: a title alone fails
  // both, while a first name with a company fails only the last-name check. A wholly blank record
  // passes the last-name check and is stopped by the company check.
  struct Case {
    NameRecord nam;
    std::optional<std::string_view> last, company;
  } cases[] = {
      {name("Dr", "", ""), "Need LAST if TITLE or FIRST", "NAME or COMPANY required"},
      {name("", "Ann", "", "Acme"), "Need LAST if TITLE or FIRST", std::nullopt},
      {name("", "", " Smith"), "Leading spaces not allowed", std::nullopt},
      {name("", "", "Smith", " Acme"), std::nullopt, "Leading spaces not allowed"},
      {name("", "", "", ""), std::nullopt, "NAME or COMPANY required"},
      {name("", "", "", "Acme"), std::nullopt, std::nullopt},
      {name("Mr", "John", "Smith"), std::nullopt, std::nullopt},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(check_last_name(c.nam), c.last) << c.nam.NAM_TITLE.str() << "|" << c.nam.NAM_LAST.str();
    EXPECT_EQ(check_company(c.nam), c.company) << c.nam.NAM_LAST.str() << "|" << c.nam.NAM_COMPANY.str();
  }
}

}  // namespace
}  // namespace rostella
