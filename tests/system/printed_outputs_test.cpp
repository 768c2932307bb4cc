// Labels, envelopes, rolodex cards and the name reports, byte for byte. The expected bytes are
// written out here from the layouts of each output (margins, widths, line ends) for three names:
//   Acme Supply (a company only), PO Box 4, Erie, PA 16501, fax 555-0404
//   Dr. Ann Baker, Baker & Co, 12 Elm St, Dayton, OH 45401, work 555-0101 x12, home 555-0202, VIP
//   Carl Diaz, 9 Oak Ave, Tulsa, OK 74107, home 555-0303, VIP, a birthday 12/22/86 and a note
// Today is DEC 23,2026.
#include <gtest/gtest.h>

#include <string>

#include "data/name_keys.hpp"
#include "names_support.hpp"
#include "procedures/catalogue.hpp"
#include "support/cups_scheduler.hpp"
#include "support/file_bytes.hpp"
#include "support/test_app.hpp"

namespace rostella::testing {
namespace {

std::string sp(int n) {
  return std::string(static_cast<std::size_t>(n), ' ');
}
std::string pad(std::string s, int n) {
  s.resize(static_cast<std::size_t>(n), ' ');
  return s;
}

std::int32_t changed_date() {
  return day_serial(2026, 12, 1);
}  // "12/01/26"

struct Printed {
  TestApp t;
  std::int32_t acme = 0, baker = 0, diaz = 0;

  Printed() {
    App& app = t.app;
    EXPECT_TRUE(app.names_file.begin_batch(1000));  // one commit for the fixture's names
    CatRecord c;
    c.CAT_CODE = "VIP";
    c.CAT_DESC = "Very Important";
    EXPECT_TRUE(app.cats_file.add(c));

    NameRecord a;
    a.NAM_COMPANY = "Acme Supply";
    a.NAM_ADDR1 = "PO Box 4";
    a.NAM_CITY = "Erie";
    a.NAM_STATE = "PA";
    a.NAM_ZIP = "16501";
    a.NAM_FAX = "555-0404";
    acme = add(a);

    NameRecord b;
    b.NAM_TITLE = "Dr.";
    b.NAM_FIRST = "Ann";
    b.NAM_LAST = "Baker";
    b.NAM_COMPANY = "Baker & Co";
    b.NAM_ADDR1 = "12 Elm St";
    b.NAM_CITY = "Dayton";
    b.NAM_STATE = "OH";
    b.NAM_ZIP = "45401";
    b.NAM_WORK = "555-0101";
    b.NAM_EXT = "12";
    b.NAM_HOME = "555-0202";
    b.NAM_CATS[0] = "VIP";
    baker = add(b);

    NameRecord d;
    d.NAM_FIRST = "Carl";
    d.NAM_LAST = "Diaz";
    d.NAM_ADDR1 = "9 Oak Ave";
    d.NAM_CITY = "Tulsa";
    d.NAM_STATE = "OK";
    d.NAM_ZIP = "74107";
    d.NAM_HOME = "555-0303";
    d.NAM_CATS[2] = "VIP";
    diaz = add(d);
    EXPECT_TRUE(app.names_file.end_batch());

    DateRecord birthday;
    birthday.DAT_NAMEPTR = diaz;
    birthday.DAT_KIND = "D";
    birthday.DAT_MONTH = "12";
    birthday.DAT_DAY = "22";
    birthday.DAT_YEAR = "86";
    birthday.DAT_LINE1 = "Birthday";
    EXPECT_TRUE(app.dates_file.add(birthday));
    DateRecord note;
    note.DAT_NAMEPTR = diaz;
    note.DAT_KIND = "N";
    note.DAT_MONTH = "03";
    note.DAT_DAY = "04";
    note.DAT_LINE1 = "Call back";
    note.DAT_NOTES[0] = "About the order";
    note.DAT_NOTES[2] = "Before Friday";
    EXPECT_TRUE(app.dates_file.add(note));

    app.set.SET_DEVICE = "OUT.PRN";
    app.set.SET_TITLE = "Customers";
    app.LABEL_MODE = PRINT_SELECTION;
    app.ENVELOPE_MODE = PRINT_SELECTION;
  }

  std::int32_t add(NameRecord r) {
    r.NAM_CHANGED = changed_date();
    fix_keys(r);
    EXPECT_TRUE(t.app.names_file.add(r));
    return t.app.names_file.record_number();
  }

  std::string output() const { return file_bytes(t.dir / "OUT.PRN"); }

  // The name list hands one name over in the buffer.
  void one_name(std::int32_t recno) {
    ASSERT_TRUE(t.app.names_file.get(recno, t.app.nam));
    undo_substitutions(t.app.nam);
  }
};

// ---- Labels --------------------------------------------------------------------------------

// A label line: LF CR, the text blank-filled to the template width, CR; after each row of five
// lines one blank line of 79.
std::string lline(const std::string& text, int width = 79) {
  return "\n\r" + pad(text, width) + "\r";
}
const std::string kRowEnd = "\n\r" + sp(79) + "\r";

TEST(Labels, OneAcrossForACategoryWithTheTitleLabelFirst) {
  Printed p;
  p.t.app.set.SET_CATEGORY = "VIP";
  p.t.app.set.SET_LABEL_FORMAT = 2;
  p.t.call(PRT_LBLS);
  const std::string expected = lline(sp(10) + "Customers") + lline("Very Important") + lline("") +
                               lline("DEC 23,2026") + lline("") + kRowEnd + lline("") +
                               lline("Dr. Ann Baker") + lline("Baker & Co") + lline("12 Elm St") +
                               lline("Dayton, OH  45401") + kRowEnd + lline("") + lline("Carl Diaz") +
                               lline("9 Oak Ave") + lline("Tulsa, OK  74107") + lline("") + kRowEnd;
  EXPECT_EQ(p.output(), expected);
}

TEST(Labels, FourAcrossCompressedWithTheLastRowHalfFilled) {
  Printed p;
  p.t.app.set.SET_LABEL_FORMAT = 9;  // four across, compressed, 16 columns between labels
  p.t.app.set.SET_PRINTER_TYPE = 1;
  p.t.call(PRT_LBLS);
  auto row = [](const std::string& a, const std::string& b, const std::string& c, const std::string& d) {
    return lline(pad(a, 33) + sp(16) + pad(b, 33) + sp(16) + pad(c, 33) + sp(16) + pad(d, 33), 180);
  };
  const std::string expected =
      pad("\x1b\x0f", 20) + "\r" +  // compressed on (printer type 1)
      row(sp(10) + "Customers", "", "", "") + row("** All Names **", "", "", "") + row("", "", "", "") +
      row("DEC 23,2026", "", "", "") + row("", "", "", "") + kRowEnd + row("", "", "", "") +
      row("Acme Supply", "Dr. Ann Baker", "Carl Diaz", "") + row("PO Box 4", "Baker & Co", "9 Oak Ave", "") +
      row("Erie, PA  16501", "12 Elm St", "Tulsa, OK  74107", "") + row("", "Dayton, OH  45401", "", "") +
      kRowEnd + pad("\x12", 20) + "\r";  // compressed off
  EXPECT_EQ(p.output(), expected);
}

TEST(Labels, TwoAcrossWithMarginsForOneNameAndTheCodesOfEachPrinterType) {
  Printed p;
  App& app = p.t.app;
  app.LABEL_MODE = PRINT_ONE_NAME;
  app.set.SET_LABEL_FORMAT = 4;  // two across, 3 columns margin, 8 between
  p.one_name(p.diaz);
  p.t.term.push_key(key::Enter);  // one copy
  p.t.call(PRT_LBLS);
  auto row = [](const std::string& a) { return lline(sp(3) + pad(a, 33) + sp(8) + sp(33)); };
  EXPECT_EQ(p.output(),
            row("") + row("Carl Diaz") + row("9 Oak Ave") + row("Tulsa, OK  74107") + row("") + kRowEnd);

  // Format 1 on a LaserJet: nothing before, 18 after; Esc at "How many copies?": no label, the
  // codes still go out. Format 7 on type 3: the laser pitch and spacing, then back to 10 pitch,
  // and a page eject after a sheet that was begun.
  app.set.SET_LABEL_FORMAT = 1;
  app.set.SET_PRINTER_TYPE = 2;
  p.t.term.push_key(key::Esc);
  p.t.call(PRT_LBLS);
  EXPECT_EQ(p.output(), pad("\x12", 20) + "\r");

  app.set.SET_LABEL_FORMAT = 7;
  app.set.SET_PRINTER_TYPE = 3;
  p.t.term.push_key(key::Enter);
  p.t.call(PRT_LBLS);
  auto laser_row = [](const std::string& a) {
    return lline(sp(6) + pad(a, 33) + sp(12) + sp(33) + sp(12) + sp(33), 132);
  };
  EXPECT_EQ(p.output(), pad("\x1b(s16.66H", 20) + "\r" + pad("\x1b&l6D", 20) + "\r" + laser_row("") +
                            laser_row("Carl Diaz") + laser_row("9 Oak Ave") + laser_row("Tulsa, OK  74107") +
                            laser_row("") + kRowEnd + "\f\r\r" + pad("\x1b(s10H", 20) + "\r");
}

TEST(Labels, LaserSheetsOfTenRowsWithoutATitleLabel) {
  Printed p;
  App& app = p.t.app;
  app.set.SET_LABEL_FORMAT = 5;  // laser sheets, two across, 3 columns margin, 8 between
  app.set.SET_CATEGORY = "LSR";
  // 21 more names: Name01 .. Name21, each with a city line only.
  ASSERT_TRUE(app.names_file.begin_batch(1000));
  for (int i = 1; i <= 21; ++i) {
    NameRecord r;
    r.NAM_LAST = (i < 10 ? "Name0" : "Name") + std::to_string(i);
    r.NAM_CITY = "Town";
    r.NAM_CATS[0] = "LSR";
    p.add(r);
  }
  ASSERT_TRUE(app.names_file.end_batch());
  p.t.call(PRT_LBLS);
  auto row = [](int left, int right) {
    auto label = [](int i) {
      return i == 0 ? std::string() : (i < 10 ? "Name0" : "Name") + std::to_string(i);
    };
    auto town = [](int i) { return i == 0 ? std::string() : std::string("Town"); };
    return lline(sp(3) + sp(33) + sp(8) + sp(33)) +
           lline(sp(3) + pad(label(left), 33) + sp(8) + pad(label(right), 33)) +
           lline(sp(3) + pad(town(left), 33) + sp(8) + pad(town(right), 33)) +
           lline(sp(3) + sp(33) + sp(8) + sp(33)) + lline(sp(3) + sp(33) + sp(8) + sp(33));
  };
  std::string expected;
  for (int r = 0; r < 10; ++r) expected += row(2 * r + 1, 2 * r + 2) + (r == 9 ? "\f\r\r" : kRowEnd);
  expected += row(21, 0) + kRowEnd + "\f\r\r";  // the last row half filled, then the sheet ends
  EXPECT_EQ(p.output(), expected);
}

TEST(Labels, CopiesOfOneName) {
  Printed p;
  App& app = p.t.app;
  app.LABEL_MODE = PRINT_ONE_NAME;
  app.set.SET_LABEL_FORMAT = 8;  // three across, 3 columns between
  p.one_name(p.acme);
  p.t.term.push_text("3");  // typed over the 1 the count shows
  p.t.term.push_key(key::Enter);
  p.t.call(PRT_LBLS);
  auto row = [](const std::string& a) {
    return lline(pad(a, 33) + sp(3) + pad(a, 33) + sp(3) + pad(a, 33), 132);
  };
  EXPECT_EQ(p.output(),
            row("") + row("Acme Supply") + row("PO Box 4") + row("Erie, PA  16501") + row("") + kRowEnd);
}

// Labels that start no pass (one name's copies, a device that cannot be opened) leave the
// fields of the next pass alone: it reads whole records, which a bulk run may write.
TEST(Labels, LabelsThatStartNoPassLeaveTheNextPassWhole) {
  Printed p;
  App& app = p.t.app;
  auto next_pass_is_whole = [&] {
    app.ITER_ORDER = ITER_NAME_ORDER;
    IO_SUB(app);
    return app.ITER_DONE == 0 && app.names_file.seen().whole;
  };
  app.LABEL_MODE = PRINT_ONE_NAME;
  p.one_name(p.acme);
  p.t.term.push_key(key::Enter);  // one copy
  p.t.call(PRT_LBLS);
  EXPECT_TRUE(next_pass_is_whole());

  app.LABEL_MODE = PRINT_SELECTION;
  app.set.SET_DEVICE = "NAMES.FIL";  // the program's own file: no device
  p.t.term.push_key(key::Enter);     // the stop dialog: go on
  p.t.call(PRT_LBLS);
  EXPECT_TRUE(next_pass_is_whole());
}

// ---- Envelopes and rolodex cards -----------------------------------------------------------

std::string eline(const std::string& text, int width = 79) {
  return pad(text, width) + "\n\r\r";
}
std::string eblank(int n) {
  std::string s;
  for (int i = 0; i < n; ++i) s += eline("");
  return s;
}

TEST(Envelopes, ContinuousStockWithTheReturnAddress) {
  Printed p;
  App& app = p.t.app;
  app.ENVELOPE_MODE = PRINT_ONE_NAME;
  app.set.SET_ENV_LINES = 24;
  app.set.SET_ENV_LEFT = 40;
  app.set.SET_ENV_GAP = 0;
  app.set.SET_ENV_RETURN = "Y";
  app.set.SET_ENV_RET_LEFT = 2;
  app.set.SET_RETURN_ADDR[0] = "R. Sender";
  app.set.SET_RETURN_ADDR[1] = "1 Main St";
  p.one_name(p.baker);
  p.t.call(ENVELOPE);
  // 5 return lines, 24/2 - 5 = 7 blank lines, 5 addressee lines, 24 - 7 - 10 = 7 blank lines.
  const std::string expected = eline("  R. Sender") + eline("  1 Main St") + eline("  ") + eline("  ") +
                               eline("  ") + eblank(7) + eline(sp(40)) + eline(sp(40) + "Dr. Ann Baker") +
                               eline(sp(40) + "Baker & Co") + eline(sp(40) + "12 Elm St") +
                               eline(sp(40) + "Dayton, OH  45401") + eblank(7);
  EXPECT_EQ(p.output(), expected);

  // Far to the right the addressee lines take the 99-character template.
  app.set.SET_ENV_LEFT = 50;
  app.set.SET_ENV_RETURN = "N";
  app.set.SET_ENV_LINES = 6;  // H is -2: no lines between, and no closing lines
  p.t.call(ENVELOPE);
  EXPECT_EQ(p.output(), eblank(5) + eline(sp(50), 99) + eline(sp(50) + "Dr. Ann Baker", 99) +
                            eline(sp(50) + "Baker & Co", 99) + eline(sp(50) + "12 Elm St", 99) +
                            eline(sp(50) + "Dayton, OH  45401", 99));
}

TEST(Envelopes, LaserJetOneSheetEachInLandscape) {
  Printed p;
  App& app = p.t.app;
  app.set.SET_PRINTER_TYPE = 2;
  app.set.SET_CATEGORY = "VIP";
  app.set.SET_ENV_LINES = 20;  // H = 5
  app.set.SET_ENV_LEFT = 30;
  app.set.SET_ENV_GAP = 2;
  app.set.SET_ENV_RETURN = "N";
  p.t.call(ENVELOPE);
  auto sheet = [](const std::string& l2, const std::string& l3, const std::string& l4,
                  const std::string& l5) {
    return eblank(2) + eblank(5) + eblank(5) + eline(sp(30)) + eline(sp(30) + l2) + eline(sp(30) + l3) +
           eline(sp(30) + l4) + eline(sp(30) + l5) + "\f\r\r";
  };
  EXPECT_EQ(p.output(), pad("\x1b&l1O", 11) + "\r" +
                            sheet("Dr. Ann Baker", "Baker & Co", "12 Elm St", "Dayton, OH  45401") +
                            sheet("Carl Diaz", "9 Oak Ave", "Tulsa, OK  74107", "") + pad("\x1b&l0O", 11) +
                            "\r");
}

TEST(Rolodex, CardsOfEighteenLinesInNameOrder) {
  Printed p;
  App& app = p.t.app;
  app.set.SET_LABEL_SEQ = 2;  // zip order for labels; cards still come in name order
  auto a = [](const std::string& t) { return sp(8) + pad(t, 33) + "\n\r\r"; };
  auto ph = [](const std::string& t) { return sp(13) + pad(t, 25) + "\n\r\r"; };
  auto blanks = [&](int n) {
    std::string s;
    for (int i = 0; i < n; ++i) s += a("");
    return s;
  };
  p.t.call(ROLODEX);
  const std::string acme = a("") + a("Acme Supply") + a("PO Box 4") + a("Erie, PA  16501") + a("") +
                           ph("(F) 555-0404") + blanks(12);
  const std::string baker = a("") + a("Dr. Ann Baker") + a("Baker & Co") + a("12 Elm St") +
                            a("Dayton, OH  45401") + a("") + ph("(W) 555-0101 x12") + ph("(H) 555-0202") +
                            blanks(10);
  const std::string diaz = a("") + a("Carl Diaz") + a("9 Oak Ave") + a("Tulsa, OK  74107") + a("") +
                           ph("(H) 555-0303") + blanks(12);
  EXPECT_EQ(p.output(), acme + baker + diaz);

  app.LABEL_MODE = PRINT_ONE_NAME;
  p.one_name(p.diaz);
  p.t.call(ROLODEX);
  EXPECT_EQ(p.output(), diaz);
}

// F8, F2 and F3 of the name list print for the highlighted name, its key copies blanked (the
// company-only Acme has its company in the last-name key).
TEST(NameListOutputs, RolodexEnvelopeAndLabelsOfTheHighlightedName) {
  Printed p;
  App& app = p.t.app;
  app.set.SET_DEVICE = "+OUT.PRN";  // the three outputs one after the other
  app.set.SET_LABEL_FORMAT = 2;
  app.set.SET_ENV_LINES = 6;  // H is -2: no lines between the blocks, none after
  app.set.SET_ENV_LEFT = 0;
  app.set.SET_ENV_GAP = 0;
  app.set.SET_ENV_RETURN = "N";
  app.NAME_LIST_MODE = NAME_LIST_ALL;
  stages(p.t.term, {
                       [](HeadlessTerminal& t) { t.push_key(key::F8); },  // Acme: a card
                       [](HeadlessTerminal& t) {
                         t.push_keys({key::Down, key::F2});
                       },                                                    // Baker: an envelope
                       [](HeadlessTerminal& t) { t.push_key(key::F3); },     // and a label ...
                       [](HeadlessTerminal& t) { t.push_key(key::Enter); },  // ... one copy
                       [](HeadlessTerminal& t) { t.push_key(key::Esc); },
                   });
  p.t.call(SHOW_NME);
  auto a = [](const std::string& t) { return sp(8) + pad(t, 33) + "\n\r\r"; };
  auto ph = [](const std::string& t) { return sp(13) + pad(t, 25) + "\n\r\r"; };
  std::string card =
      a("") + a("Acme Supply") + a("PO Box 4") + a("Erie, PA  16501") + a("") + ph("(F) 555-0404");
  for (int i = 6; i < 18; ++i) card += a("");
  const std::string envelope = eblank(5) + eline("") + eline("Dr. Ann Baker") + eline("Baker & Co") +
                               eline("12 Elm St") + eline("Dayton, OH  45401");
  const std::string label = lline("") + lline("Dr. Ann Baker") + lline("Baker & Co") + lline("12 Elm St") +
                            lline("Dayton, OH  45401") + kRowEnd;
  EXPECT_EQ(p.output(), card + envelope + label);
}

// ---- Name reports --------------------------------------------------------------------------

const std::string kReportEject = "\n\r\f\r\r";

// The phone and address lists: a header, a blank row, then rows of two columns of 35.
std::string adr_header(int page, const std::string& label, const std::string& desc) {
  return sp(2) + "DEC 23,2026" + sp(12) + pad(sp(10) + "Customers", 30) + sp(15) + "Page   " +
         std::to_string(page) + "\n\r" + sp(2) + pad(label, 9) + " " + pad(desc, 30) + sp(14) +
         pad("Name Order", 13) + "\n\n\r\r";
}
std::string adr_row(const std::string& left, const std::string& right = "") {
  return sp(4) + pad(left, 35) + sp(3) + pad(right, 35) + "\n\r\r";
}
std::string adr_page(const std::vector<std::string>& column1) {
  std::string s;
  for (std::size_t r = 0; r < 55; ++r) s += adr_row(r < column1.size() ? column1[r] : "");
  return s + kReportEject;
}

TEST(NameReports, PhoneListWithANewPageForEachLetter) {
  Printed p;
  App& app = p.t.app;
  app.set.SET_NEWPAGE_LETTER = "Y";
  app.LAYOUT_CODE = LAYOUT_PHONE_LIST;
  p.t.call(REPT_ADR);
  const std::string all = "** All Names **";
  const std::string expected =
      adr_header(1, "", all) + adr_row("") + adr_page({"Acme Supply", "    (F) 555-0404"}) +
      adr_header(2, "", all) + adr_row("") +
      adr_page({"Baker, Ann", "    (W) 555-0101 x12", "    (H) 555-0202"}) + adr_header(3, "", all) +
      adr_row("") + adr_page({"Diaz, Carl", "    (H) 555-0303"});
  EXPECT_EQ(p.output(), expected);
}

TEST(NameReports, AddressListInTwoColumns) {
  Printed p;
  App& app = p.t.app;
  app.set.SET_CATEGORY = "VIP";
  app.set.SET_PAGE_NUMBERS = "N";
  app.LAYOUT_CODE = LAYOUT_ADDRESS_LIST;
  p.t.call(REPT_ADR);
  std::string header = adr_header(1, "Category:", "Very Important");
  header.replace(header.find("Page   1"), 8, sp(8));
  const std::vector<std::string> col = {"Baker, Ann",
                                        "  Baker & Co",
                                        "  12 Elm St",
                                        "  Dayton, OH  45401",
                                        "    (W) 555-0101 x12",
                                        "    (H) 555-0202",
                                        "",
                                        "Diaz, Carl",
                                        "  9 Oak Ave",
                                        "  Tulsa, OK  74107",
                                        "    (H) 555-0303"};
  EXPECT_EQ(p.output(), header + adr_row("") + adr_page(col));
}

// The name report: a header of three lines, then a block of six lines a name.
std::string rept_header(int page) {
  return sp(4) + "DEC 23,2026" + sp(11) + pad(sp(10) + "Customers", 30) + sp(12) + "Page   " +
         std::to_string(page) + "\n\r" + sp(4) + sp(9) + " " + pad("** All Names **", 30) + sp(12) +
         pad("Name Order", 13) + "\n\n\r\r";
}
std::string block_line(const std::string& addr, const std::string& label, const std::string& value,
                       int width) {
  return sp(4) + pad(addr, 33) + sp(12) + std::string(8 - label.size(), ' ') + label + " " +
         pad(value, width) + "\n\r";
}

TEST(NameReports, DatesAndNotesReportWithAPageForEachLetter) {
  Printed p;
  App& app = p.t.app;
  app.set.SET_NEWPAGE_LETTER = "Y";
  app.LAYOUT_CODE = LAYOUT_DATES_REPORT;
  p.t.call(PRT_REPT);
  const std::string no_cats = sp(6) + sp(11) + " " + sp(46) + "\n\r\r";
  const std::string acme = block_line("", "", "", 15) + block_line("Acme Supply", "", "", 21) +
                           block_line("PO Box 4", "Fax:", "555-0404", 15) +
                           block_line("Erie, PA  16501", "", "", 15) +
                           block_line("", "Updated:", "12/01/26", 8) + no_cats + "\n\r\r";
  const std::string baker = block_line("", "Home:", "555-0202", 15) +
                            block_line("Baker, Ann", "Work:", "555-0101 x12", 21) +
                            block_line("Baker & Co", "", "", 15) + block_line("12 Elm St", "", "", 15) +
                            block_line("Dayton, OH  45401", "Updated:", "12/01/26", 8) + sp(6) +
                            "Categories: " + pad("VIP", 46) + "\n\r\r" + "\n\r\r";
  const std::string diaz =
      block_line("", "Home:", "555-0303", 15) + block_line("Diaz, Carl", "", "", 21) +
      block_line("9 Oak Ave", "", "", 15) + block_line("Tulsa, OK  74107", "", "", 15) +
      block_line("", "Updated:", "12/01/26", 8) + sp(6) + "Categories: " + pad("  VIP", 46) + "\n\r\r" +
      // the note, then the date with its age
      sp(9) + "(Note)" + sp(4) + "03/04   " + sp(2) + pad("Call back", 31) + sp(3) + sp(14) + "\n\r\r" +
      sp(11) + pad("About the order", 63) + "\n\r\r" + sp(11) + sp(63) + "\n\r\r" + sp(11) +
      pad("Before Friday", 63) + "\n\r\r" + sp(9) + "(Date)" + sp(4) + "12/22/86" + sp(2) +
      pad("Birthday", 31) + sp(3) + pad("Age: 40 YRS", 14) + "\n\r\r" + "\n\r\r";
  EXPECT_EQ(p.output(), rept_header(1) + acme + kReportEject + rept_header(2) + baker + kReportEject +
                            rept_header(3) + diaz + kReportEject);
}

}  // namespace
}  // namespace rostella::testing

namespace rostella::testing {
namespace {

// ---- The printing window -------------------------------------------------------------------

TEST(PrintingMenu, AStartNameNarrowsOneOutputOnly) {
  Printed p;
  App& app = p.t.app;
  ASSERT_TRUE(app.setup_file.write(app.set));  // the window reads the settings from the file
  HeadlessTerminal& term = p.t.term;
  auto status = [&] { return term.text(2, 36, 30); };
  stages(term, {
                   [](HeadlessTerminal& t) { t.push_key(key::F2); },  // the name list, to mark a range
                   [](HeadlessTerminal& t) {
                     t.push_keys({key::Down, key::F2, key::Enter});
                   },  // Start: Baker
                   [&](HeadlessTerminal& t) {
                     EXPECT_EQ(status(), pad("Start Name", 30));
                     t.push_key(key::Enter);  // "Phone list"
                   },
                   [&](HeadlessTerminal& t) {
                     EXPECT_EQ(status(), sp(30));
                     EXPECT_EQ(app.RANGE_STATE, RANGE_NONE);
                     app.SCAN_ON = 1;
                     t.push_key(key::F9);  // Selection: the marks go, the scan stays
                   },
                   [](HeadlessTerminal& t) { t.push_key(key::ShiftEsc); },
                   [&](HeadlessTerminal& t) {
                     EXPECT_EQ(status(), pad("   Scan Names", 30));
                     t.push_key(key::Esc);
                   },
               });
  p.t.call(RPT_MENU);
  const std::string out = p.output();
  EXPECT_NE(out.find("Baker, Ann"), std::string::npos);
  EXPECT_EQ(out.find("Acme Supply"), std::string::npos);  // before the Start name
  EXPECT_NE(out.find("Diaz, Carl"), std::string::npos);
}

// F3 defines a scan; the next output prints the names that pass it, and no other after it.
TEST(PrintingMenu, AScanNarrowsOneOutputOnly) {
  Printed p;
  App& app = p.t.app;
  ASSERT_TRUE(app.setup_file.write(app.set));
  HeadlessTerminal& term = p.t.term;
  auto status = [&] { return term.text(2, 36, 30); };
  stages(term, {
                   [](HeadlessTerminal& t) { t.push_key(key::F3); },
                   [](HeadlessTerminal& t) {
                     // The city's flag (past name, company, address), then the first term.
                     t.push_keys({key::Enter, key::Enter, key::Enter, 'y'});
                     t.push_keys({key::Enter, key::Enter, key::Enter, key::Enter});
                     t.push_text("tulsa");
                     t.push_key(key::ShiftEnter);
                   },
                   [&](HeadlessTerminal& t) {
                     EXPECT_EQ(status(), pad("   Scan Names", 30)) << t.dump();
                     t.push_key(key::Enter);  // "Phone list"
                   },
                   [&](HeadlessTerminal& t) {
                     EXPECT_EQ(status(), sp(30));
                     EXPECT_EQ(app.SCAN_ON, 0);
                     t.push_key(key::Esc);
                   },
               });
  p.t.call(RPT_MENU);
  const std::string out = p.output();
  EXPECT_NE(out.find("Diaz, Carl"), std::string::npos) << out;
  EXPECT_EQ(out.find("Baker, Ann"), std::string::npos);
  EXPECT_EQ(out.find("Acme Supply"), std::string::npos);
}

}  // namespace
}  // namespace rostella::testing

namespace rostella::testing {
namespace {

TEST(Labels, EscAndYStopAfterTheCurrentRowAndTheCodesStillGoOut) {
  Printed p;
  p.t.app.set.SET_LABEL_FORMAT = 1;  // compressed, one across
  p.t.app.set.SET_PRINTER_TYPE = 3;
  p.t.term.push_keys({key::Esc, 'y'});  // waiting when the first name row is due
  p.t.call(PRT_LBLS);
  EXPECT_EQ(p.output(), pad("\x0f", 20) + "\r" + lline(sp(10) + "Customers") + lline("** All Names **") +
                            lline("") + lline("DEC 23,2026") + lline("") + kRowEnd + pad("\x12", 20) + "\r");
}

}  // namespace
}  // namespace rostella::testing
