// The date and note reports: two pages byte for byte against a report laid out by hand (the
// page break, the header of page 2 and the footers), the month range over the year end with a
// year, and which entries the category and the tied name let through.
#include <gtest/gtest.h>

#include <string>

#include "procedures/catalogue.hpp"
#include "support/expected_output.hpp"
#include "support/file_bytes.hpp"
#include "support/test_app.hpp"

namespace rostella {
namespace {

using testing::expect_same_output;
using testing::expected_output;
using testing::file_bytes;
using testing::TestApp;

struct ReportApp : TestApp {
  ReportApp() {
    app.set.SET_TITLE = "Birthdays";
    app.set.SET_FROM_MONTH = 1;
    app.set.SET_TO_MONTH = 12;
    app.set.SET_DEVICE = "REP.PRN";
    app.NAME_LIST_MODE = NAME_LIST_DATES_REPORT;
  }
  DateRecord& add(std::string_view md, std::string_view year, std::string_view l1, std::string_view l2 = "",
                  std::int32_t name = 0, std::string_view kind = "D") {
    d = DateRecord{};
    d.DAT_KIND = kind;
    d.DAT_MONTH = md.substr(0, 2);
    d.DAT_DAY = md.substr(2, 2);
    d.DAT_YEAR = year;
    d.DAT_LINE1 = l1;
    d.DAT_LINE2 = l2;
    d.DAT_NAMEPTR = name;
    return d;
  }
  void store() { EXPECT_TRUE(app.dates_file.add(d)); }
  std::string printed() const { return file_bytes(dir.path() / "REP.PRN"); }
  DateRecord d;
};

TEST(DateReport, TwoPagesWithTheirHeadersAndFootersByteForByte) {
  ReportApp t;
  t.add("0101", "", "New Year");
  t.store();
  t.add("0102", "50", "Anna's birthday", "born 1950", 999);  // her name is gone
  t.d.DAT_NOTES[0] = "Loves roses";
  t.d.DAT_NOTES[2] = "Call first";  // line 2 blank, printed as it stands between them
  t.store();
  for (int day = 3; day <= 19; ++day) {
    const std::string dd = (day < 10 ? "0" : "") + std::to_string(day);
    t.add("01" + dd, "", "Event " + dd);
    t.store();
  }
  t.add("0105", "26", "A note", "", 0, "N");  // the date report leaves notes out
  t.store();
  t.call(REPT_DTE);
  expect_same_output(t.printed(), expected_output("date_report_two_pages.prn"), 160, 240);
}

// Months 11 thru 2 with year 91: November and December of 91, then January and February of 92;
// entries without a year are left out.
TEST(DateReport, AWrappingRangeWithAYearTakesTheNextYearsJanuary) {
  ReportApp t;
  for (auto [md, yy, text] : {std::tuple{"0115", "91", "Jan 91 no"},
                              {"0116", "92", "Jan 92 yes"},
                              {"0301", "91", "Mar 91 no"},
                              {"1110", "91", "Nov 91 yes"},
                              {"1111", "", "Nov any no"},
                              {"1224", "91", "Dec 91 yes"},
                              {"0214", "92", "Feb 92 yes"},
                              {"1201", "92", "Dec 92 no"}}) {
    t.add(md, yy, text);
    t.store();
  }
  t.app.set.SET_FROM_MONTH = 11;
  t.app.set.SET_TO_MONTH = 2;
  t.app.set.SET_FROM_YEAR = "91";
  t.call(REPT_DTE);
  std::string got = t.printed();
  EXPECT_EQ(got.find(" no"), std::string::npos) << got;
  std::size_t at = 0;
  for (const char* text :
       {"11/10/91 Nov 91 yes", "12/24/91 Dec 91 yes", "01/16/92 Jan 92 yes", "02/14/92 Feb 92 yes"}) {
    const std::size_t found = got.find(text, at);
    ASSERT_NE(found, std::string::npos) << text << "\n" << got;
    at = found;
  }
  EXPECT_NE(got.find("Months: 11 thru 02   Year: 91 "), std::string::npos);

  // The year 2000 too leaves out the entries without a year, also when a range from 99 comes
  // to it.
  ReportApp u;
  for (auto [md, yy, text] : {std::tuple{"1201", "99", "Dec 99 yes"},
                              {"1202", "", "Dec any no"},
                              {"0110", "", "Jan any no"},
                              {"0111", "00", "Jan 00 yes"}}) {
    u.add(md, yy, text);
    u.store();
  }
  u.app.set.SET_FROM_MONTH = 12;
  u.app.set.SET_TO_MONTH = 1;
  u.app.set.SET_FROM_YEAR = "99";
  u.call(REPT_DTE);
  got = u.printed();
  EXPECT_EQ(got.find(" no"), std::string::npos) << got;
  EXPECT_NE(got.find("01/11/00 Jan 00 yes"), std::string::npos) << got;
  u.app.set.SET_FROM_MONTH = 1;
  u.app.set.SET_FROM_YEAR = "00";
  u.call(REPT_DTE);
  got = u.printed();
  EXPECT_EQ(got.find(" no"), std::string::npos) << got;
  EXPECT_NE(got.find("01/11/00 Jan 00 yes"), std::string::npos) << got;
}

TEST(DateReport, TheCategoryAndTheTiedNameChooseTheEntries) {
  ReportApp t;
  CatRecord c;
  c.CAT_CODE = "FAM";
  c.CAT_DESC = "Family";
  ASSERT_TRUE(t.app.cats_file.add(c));
  NameRecord in, out;
  in.NAM_FIRST = "Ann";
  in.NAM_LAST = "Inside";
  in.NAM_CATS[0] = "FAM";
  out.NAM_LAST = "Outside";
  ASSERT_TRUE(t.app.names_file.add(in));
  const std::int32_t in_no = t.app.names_file.record_number();
  ASSERT_TRUE(t.app.names_file.add(out));
  const std::int32_t out_no = t.app.names_file.record_number();
  t.add("0301", "", "Untied date");
  t.store();
  t.add("0302", "", "Family note", "", in_no, "N");
  t.store();
  t.add("0303", "", "Other note", "", out_no, "N");
  t.store();
  t.add("0304", "", "Gone note", "", 999, "N");
  t.store();

  // Notes of the category's names only.
  t.app.NAME_LIST_MODE = NAME_LIST_NOTES_REPORT;
  t.app.set.SET_CATEGORY = "FAM";
  t.call(REPT_DTE);
  std::string got = t.printed();
  EXPECT_NE(got.find("NOTES"), std::string::npos);
  EXPECT_NE(got.find("Family note"), std::string::npos);
  EXPECT_EQ(got.find("Other note"), std::string::npos);
  EXPECT_EQ(got.find("Gone note"), std::string::npos);
  EXPECT_EQ(got.find("Untied date"), std::string::npos);
  EXPECT_NE(got.find(" Category: Family      "), std::string::npos);

  // F5 Date Name: that name's entries only, and the header says so.
  t.app.set.SET_CATEGORY = "";
  t.app.RANGE_STATE = RANGE_STOP;
  t.app.STOP_NAME_PTR = out_no;
  t.call(REPT_DTE);
  got = t.printed();
  EXPECT_NE(got.find("Other note"), std::string::npos);
  EXPECT_EQ(got.find("Family note"), std::string::npos);
  EXPECT_NE(got.find(" Tied to:  Outside"), std::string::npos) << got;

  // Without a category: the deleted name's note says so.
  t.app.RANGE_STATE = RANGE_NONE;
  t.call(REPT_DTE);
  EXPECT_NE(t.printed().find("*Name Deleted*"), std::string::npos);
}

}  // namespace
}  // namespace rostella
