// Printed calendars: a whole page byte for byte against pages laid out by hand, the month range
// over the year end, the year and name tests, and the control lines of every printer type in the
// bytes of the printed file; the printer setup commands window, whose device stays open.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "procedures/catalogue.hpp"
#include "rules/printer_codes.hpp"
#include "support/expected_output.hpp"
#include "support/file_bytes.hpp"
#include "support/test_app.hpp"

namespace rostella {
namespace {

using testing::expect_same_output;
using testing::expected_output;
using testing::file_bytes;
using testing::TestApp;

// A control line as the printer receives it: the code in 20 positions and a CR.
std::string ctl(std::string code) {
  code.resize(20, ' ');
  return code + "\r";
}

std::size_t count(const std::string& s, const std::string& part) {
  std::size_t n = 0;
  for (std::size_t at = s.find(part); at != std::string::npos; at = s.find(part, at + 1)) ++n;
  return n;
}

struct CalendarApp : TestApp {
  CalendarApp() {
    app.set.SET_TITLE = "Family Calendar";
    app.set.SET_FROM_MONTH = 8;
    app.set.SET_TO_MONTH = 8;
    app.set.SET_FROM_YEAR = "";
    app.set.SET_DEVICE = "CAL.PRN";
  }
  std::int32_t add_date(std::string_view md, std::string_view year, std::string_view l1,
                        std::string_view l2 = "", std::string_view kind = "D", std::int32_t name = 0) {
    DateRecord d;
    d.DAT_KIND = kind;
    d.DAT_MONTH = md.substr(0, 2);
    d.DAT_DAY = md.substr(2, 2);
    d.DAT_YEAR = year;
    d.DAT_LINE1 = l1;
    d.DAT_LINE2 = l2;
    d.DAT_NAMEPTR = name;
    EXPECT_TRUE(app.dates_file.add(d));
    return app.dates_file.record_number();
  }
  std::string printed() const { return file_bytes(dir.path() / "CAL.PRN"); }
};

// August 2026 begins on a Saturday and has 31 days: six week rows.
void add_august(CalendarApp& t) {
  t.add_date("0731", "", "July, not shown");
  t.add_date("0801", "", "Swiss Natl Day");
  t.add_date("0815", "50", "Anna's birthday", "born 1950");  // an anniversary
  t.add_date("0815", "28", "Dentist");                       // two years ahead: not yet
  t.add_date("0810", "26", "A note", "", "N");               // notes are not printed
  // Four two-line dates on one day: all fit in 8 lines (types 2 to 4), three in 6 (type 1).
  t.add_date("0820", "", "Meeting one", "room 1");
  t.add_date("0820", "", "Meeting two", "room 2");
  t.add_date("0820", "", "Meeting three", "room 3");
  t.add_date("0820", "", "Meeting four", "room 4");
  t.add_date("0831", "26", "Bank holiday", "UK");
  t.add_date("0901", "", "September");
}

TEST(CalendarPrint, AMonthPageByteForByteOnPrinterTypesOneAndThree) {
  for (int type : {1, 3}) {
    SCOPED_TRACE(type);
    CalendarApp t;
    add_august(t);
    t.app.set.SET_PRINTER_TYPE = static_cast<std::uint8_t>(type);
    t.call(PRNT_CAL);
    const std::string want = expected_output("calendar_2026_08_type" + std::to_string(type) + ".prn");
    expect_same_output(t.printed(), want, 80, 200);
  }
}

// Months 11 to 2 with year 95: November and December 1995, then January and February 1996, a
// page each. A two-digit year of the selection is read in the program's window.
TEST(CalendarPrint, AMonthRangeOverTheYearEndRunsIntoTheNextYear) {
  CalendarApp t;
  t.app.set.SET_PRINTER_TYPE = 3;
  t.app.set.SET_FROM_MONTH = 11;
  t.app.set.SET_TO_MONTH = 2;
  t.app.set.SET_FROM_YEAR = "95";
  t.call(PRNT_CAL);
  const std::string got = t.printed();
  EXPECT_EQ(count(got, ctl("\f")), 4u);
  std::size_t at = 0;
  for (const char* heading : {"November 1995", "December 1995", " January 1996 ", "February 1996"}) {
    const std::size_t found = got.find(heading, at);
    ASSERT_NE(found, std::string::npos) << heading;
    at = found;
  }

  // "05" is 2005 (the 1900s would print 1905's calendar).
  CalendarApp u;
  u.app.set.SET_PRINTER_TYPE = 3;
  u.app.set.SET_FROM_YEAR = "05";
  u.call(PRNT_CAL);
  EXPECT_NE(u.printed().find(" August 2005  "), std::string::npos);
  EXPECT_EQ(count(u.printed(), ctl("\f")), 1u);
}

// Esc and Y while a calendar prints: the page in hand is ended (form feed, the codes after the
// page) and no further month is printed.
TEST(CalendarPrint, EscThenYesEndsThePrintAfterClosingThePage) {
  CalendarApp t;
  t.app.set.SET_PRINTER_TYPE = 3;
  t.app.set.SET_FROM_MONTH = 1;
  t.app.set.SET_TO_MONTH = 12;
  t.term.push_keys({key::Esc, 'Y'});
  t.call(PRNT_CAL);
  const std::string got = t.printed();
  EXPECT_EQ(count(got, ctl("\f")), 1u);
  EXPECT_EQ(got.find("February"), std::string::npos);
  EXPECT_EQ(got.substr(got.size() - 63), ctl("\f") +
                                             ctl("\x1b"
                                                 "2") +
                                             ctl("\x12"));
}

TEST(CalendarPrint, TheCategoryLeavesOutUntiedDatesAndNamesWithoutIt) {
  CalendarApp t;
  t.app.set.SET_PRINTER_TYPE = 3;
  CatRecord c;
  c.CAT_CODE = "FAM";
  c.CAT_DESC = "Family";
  ASSERT_TRUE(t.app.cats_file.add(c));
  NameRecord in, out;
  in.NAM_LAST = "Inside";
  in.NAM_CATS[0] = "FAM";
  out.NAM_LAST = "Outside";
  ASSERT_TRUE(t.app.names_file.add(in));
  const std::int32_t in_no = t.app.names_file.record_number();
  ASSERT_TRUE(t.app.names_file.add(out));
  const std::int32_t out_no = t.app.names_file.record_number();
  t.add_date("0803", "", "Untied");
  t.add_date("0804", "", "Family day", "", "D", in_no);
  t.add_date("0805", "", "Other day", "", "D", out_no);
  t.app.set.SET_CATEGORY = "FAM";
  t.call(PRNT_CAL);
  const std::string got = t.printed();
  EXPECT_NE(got.find("Family day"), std::string::npos);
  EXPECT_EQ(got.find("Untied"), std::string::npos);
  EXPECT_EQ(got.find("Other day"), std::string::npos);
  EXPECT_NE(got.find("Category: Family   "), std::string::npos);
}

// The control lines around a calendar, for each printer type, in the printed bytes.
TEST(CalendarPrint, EachPrinterTypeGetsItsControlLines) {
  const std::string esc = "\x1b";
  const struct {
    int type;
    std::vector<std::string> before, after;
  } cases[] = {
      {1, {esc + "\x0f"}, {esc + "\x12"}},
      {2, {esc + "(10U", esc + "&l8D", esc + "(s16.66H"}, {esc + "(s10H", esc + "(8U", esc + "&l6D"}},
      {3, {esc + "0", "\x0f"}, {esc + "2", "\x12"}},
      {4, {esc + "0", esc + "E"}, {}},  // the custom codes, decoded
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.type);
    CalendarApp t;
    t.app.set.SET_PRINTER_TYPE = static_cast<std::uint8_t>(c.type);
    t.app.set.SET_CODE_8LPI = "<27>0";
    t.app.set.SET_CODE_COMPRESS = "<27> E";
    t.call(PRNT_CAL);
    const std::string got = t.printed();
    // Before the grid: after the label line, which ends with the title.
    const std::string title_end = "Family Calendar        \n\r";
    const std::size_t grid = got.find(title_end);
    ASSERT_NE(grid, std::string::npos);
    std::string want_before;
    for (const auto& code : c.before) want_before += ctl(code);
    EXPECT_EQ(got.substr(grid + title_end.size(), want_before.size()), want_before);
    EXPECT_EQ(got[grid + title_end.size() + want_before.size()], ' ');  // the grid follows
    // After the page: the form feed and the codes end the file.
    std::string want_after = ctl("\f");
    for (const auto& code : c.after) want_after += ctl(code);
    ASSERT_GE(got.size(), want_after.size());
    EXPECT_EQ(got.substr(got.size() - want_after.size()), want_after);
    // The LaserJet gets a top margin first.
    EXPECT_EQ(got.rfind(ctl("\n\n\r"), 0) == 0, c.type == 2);
  }
}

// "F7 Printer Code": the code is stored, sent as one 20-position control line, and the device
// stays open, so the next output follows it in the same job.
TEST(PrinterSetupCommands, SendsTheCodeAndKeepsTheDeviceOpen) {
  CalendarApp t;
  SettingsRecord s = default_settings();
  s.SET_DEVICE = "CAL.PRN";
  s.SET_PRINTER_TYPE = 3;
  ASSERT_TRUE(t.app.setup_file.write(s));
  for (char k : std::string("<27>E")) t.term.push_key(static_cast<KeyCode>(k));
  t.term.push_key(key::Enter);
  t.call(SETUP_PT);
  SettingsRecord stored;
  ASSERT_TRUE(t.app.setup_file.read(stored));
  EXPECT_EQ(stored.SET_SEND_CODE, "<27>E");

  t.app.set.SET_FROM_MONTH = t.app.set.SET_TO_MONTH = 8;
  t.call(PRNT_CAL);
  const std::string got = t.printed();
  EXPECT_EQ(got.substr(0, 21), ctl("\x1b"
                                   "E"));
  EXPECT_EQ(got.substr(21, 46), std::string(32, ' ') + " August 2026  ");

  // Esc, or Shift-Esc: nothing sent, nothing stored.
  CalendarApp u;
  ASSERT_TRUE(u.app.setup_file.write(s));
  for (char k : std::string("<15>")) u.term.push_key(static_cast<KeyCode>(k));
  u.term.push_key(key::ShiftEsc);
  u.call(SETUP_PT);
  ASSERT_TRUE(u.app.setup_file.read(stored));
  EXPECT_TRUE(stored.SET_SEND_CODE.blank());
  EXPECT_FALSE(std::filesystem::exists(u.dir.path() / "CAL.PRN"));
}

// The window's key line: the Enter symbol in its two characters, as on every other screen.
TEST(PrinterSetupCommands, TheKeyLineShowsTheEnterSymbol) {
  CalendarApp t;
  std::string key_line;
  t.term.on_idle = [&](HeadlessTerminal& term) {
    for (int r = 1; r <= kScreenRows && key_line.empty(); ++r)
      if (term.row_text(r).find("Custom Printer Setup Commands") != std::string::npos)
        key_line = term.row_text(r + 6);
    term.push_key(key::ShiftEsc);
  };
  t.call(SETUP_PT);
  const std::size_t send = key_line.find("Send");
  ASSERT_NE(send, std::string::npos) << key_line;
  EXPECT_EQ(key_line.substr(send - 3, 3), "\x11\xD9 ");
}

}  // namespace
}  // namespace rostella
