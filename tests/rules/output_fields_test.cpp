// The fields an output names for its pass are all the fields its rule reads: the rule gives the
// same result for a name that has only those fields (the rest blank, as a pass of those fields
// delivers it) as for the whole name.
#include <gtest/gtest.h>

#include <type_traits>

#include "data/record_schema.hpp"
#include "rules/address_block.hpp"
#include "rules/exchange_line.hpp"
#include "rules/layout_code.hpp"
#include "rules/name_rules.hpp"
#include "rules/selection_rules.hpp"

namespace rostella {
namespace {

NameRecord only(const NameRecord& whole, FieldSet fields) {
  NameRecord part = whole;
  std::size_t i = 0;
  RecordSchema<NameRecord>::visit(part, [&](const char*, auto& field) {
    if (!fields.has(i++)) field = std::remove_cvref_t<decltype(field)>{};
  });
  return part;
}

// Names that take each branch of the rules: title and first name, a company alone, no
// title, a full block whose country joins the last line, an overflowing one, long names.
std::vector<NameRecord> names() {
  std::vector<NameRecord> out;
  auto add = [&](const char* title, const char* first, const char* last, const char* company,
                 const char* addr1, const char* addr2, const char* city, const char* state, const char* zip,
                 const char* country) {
    NameRecord n;
    n.NAM_TITLE = title;
    n.NAM_FIRST = first;
    n.NAM_LAST = last;
    n.NAM_COMPANY = company;
    n.NAM_ADDR1 = addr1;
    n.NAM_ADDR2 = addr2;
    n.NAM_CITY = city;
    n.NAM_STATE = state;
    n.NAM_ZIP = zip;
    n.NAM_COUNTRY = country;
    n.NAM_HOME = "555-0101";
    n.NAM_WORK = "555-0102";
    n.NAM_EXT = "12";
    n.NAM_FAX = "555-0103";
    n.NAM_OTHER = "555-0104";
    n.NAM_CATS[0] = "CUST";
    n.NAM_CATS[7] = "VIP";
    n.NAM_CHANGED = 80000;
    out.push_back(n);
  };
  add("Dr.", "Helen and Tom", "Baxter", "Lakeside Medical Group", "2200 Shore Drive", "Suite 310", "Madison",
      "WI", "53703-2211", "");
  add("", "", "", "Acme Tools", "1 Main St", "", "", "", "", "Canada");
  add("", "Ann", "Lee", "", "", "", "Paris", "", "75001", "France");
  add("Ms.", "", "Ortega", "Ortega & Daughters", "PO Box 9", "Building 4", "Santa Fe", "NM", "87501", "USA");
  add("Mr.", "Bartholomew", "Featherstonehaugh", "A Company With A Long Name", "An Address Line Of 33 Chars",
      "Another Line", "Albuquerque", "NM", "87101", "United Kingdom");
  return out;
}

TEST(OutputFields, EachRuleReadsOnlyTheFieldsItNames) {
  SettingsRecord set;
  set.SET_DEF_SALUT = "Dear Friend:";
  for (const NameRecord& n : names()) {
    SCOPED_TRACE(n.NAM_LAST.clipped() + n.NAM_COMPANY.clipped());
    for (const std::uint8_t layout : {std::uint8_t{LAYOUT_LABEL}, std::uint8_t{LAYOUT_PHONE_LIST}}) {
      EXPECT_EQ(name_line(only(n, name_line_fields()), layout), name_line(n, layout));
      for (const char* ocr : {"N", "Y"}) {
        for (const std::uint8_t seq : {1, 2}) {
          set.SET_OCR_FORMAT = ocr;
          set.SET_REPORT_SEQ = seq;
          const AddressBlock whole = address_block(n, set, layout);
          const AddressBlock part = address_block(only(n, address_block_fields()), set, layout);
          EXPECT_EQ(part.name_line, whole.name_line);
          EXPECT_EQ(part.lines, whole.lines);
          EXPECT_EQ(part.overflow, whole.overflow);
        }
      }
    }
    EXPECT_EQ(salutation(only(n, address_block_fields()), set), salutation(n, set));
    EXPECT_EQ(export_line(only(n, exchanged_fields())), export_line(n));
    set.SET_CATEGORY = "VIP";
    EXPECT_TRUE(in_selection(set, only(n, category_fields())));
    set.SET_CATEGORY.clear();
  }
}

}  // namespace
}  // namespace rostella
