// vCard text: reading 4.0, 3.0 and 2.1 habits into names, and a name written as a 4.0 card.
#include "rules/vcard.hpp"

#include <gtest/gtest.h>

#include "data/day_serial.hpp"
#include "rules/vcard_names.hpp"

namespace rostella {
namespace {

TEST(Vcard, CardsOfSeveralVersionsAreReadIntoNames) {
  // A card's text and the clipped fields expected from it. The street splits into two address
  // lines at a comma or an escaped line break, an extension is taken from "ext=12" or "x7", and a
  // cell number lands in NAM_OTHER. In the 2.1 card the "=" at the line end joins the next line,
  // =E9 becomes the code page 437 byte 0x82, and the company is cut at 33 characters, after "ens".
  struct Case {
    const char* what;
    std::string text;
    const char* last;
    const char* first;
    const char* company;
    const char* addr1;
    const char* addr2;
    const char* city;
    const char* work;
    const char* ext;
    const char* home;
    const char* fax;
    const char* other;
  } cases[] = {
      {"4.0, every field",
       "BEGIN:VCARD\r\nVERSION:4.0\r\nUID:urn:uuid:1\r\nFN:John Abbott\r\nN:Abbott;John;;Mr.;\r\n"
       "ORG:Abbott & Sons\r\nADR;TYPE=work:;;114 Main Street,Suite 2;Springfield;IL;62701;USA\r\n"
       "TEL;TYPE=work;VALUE=uri:tel:+1-217-555-0143;ext=12\r\nTEL;TYPE=home:(217) 555-0190\r\n"
       "TEL;TYPE=fax:555-0191\r\nTEL;TYPE=cell:555-0192\r\nEND:VCARD\r\n",
       "Abbott", "John", "Abbott & Sons", "114 Main Street", "Suite 2", "Springfield", "+1-217-555-0143",
       "12", "(217) 555-0190", "555-0191", "555-0192"},
      {"3.0 folded, with escapes and LF line ends",
       "BEGIN:VCARD\nVERSION:3.0\nN:Delgado;Carla;;;\nFN:Carla Delgado\nADR;TYPE=HOME:;;87 Orchard Lane\\n\n"
       " Apt 4;Portland;OR;97205;\nTEL;TYPE=WORK,VOICE:503 555 0101 x7\nEND:VCARD\n",
       "Delgado", "Carla", "", "87 Orchard Lane", "Apt 4", "Portland", "503 555 0101", "7", "", "", ""},
      {"2.1 quoted-printable in ISO-8859-1, bare types",
       "BEGIN:VCARD\r\nVERSION:2.1\r\nN;CHARSET=ISO-8859-1;ENCODING=QUOTED-PRINTABLE:Dubois;Fran=E7ois\r\n"
       "ORG;ENCODING=QUOTED-PRINTABLE;CHARSET=ISO-8859-1:Caf=E9 du Parc, une tr=E8s longue =\r\nenseigne\r\n"
       "TEL;WORK;FAX:04 72 00 00 01\r\nTEL;HOME;VOICE:04 72 00 00 02\r\nEND:VCARD\r\n",
       "Dubois", "Fran\x87ois", "Caf\x82 du Parc, une tr\x8As longue ens", "", "", "", "", "",
       "04 72 00 00 02", "04 72 00 00 01", ""},
      {"no N: the formatted name", "BEGIN:VCARD\nVERSION:3.0\nFN:Helen Baxter\nEND:VCARD\n", "Baxter",
       "Helen", "", "", "", "", "", "", "", "", ""},
      {"no N, FN the company's own: company only",
       "BEGIN:VCARD\nVERSION:4.0\nKIND:org\nFN:Harbor View Marina\nN:;;;;\nORG:Harbor View "
       "Marina\nEND:VCARD\n",
       "", "", "Harbor View Marina", "", "", "", "", "", "", "", ""},
      {"Unicode outside code page 437: nearest letter, else ?",
       "BEGIN:VCARD\nVERSION:4.0\nN:Łukasiewicz;Jan ✓;;;\nEND:VCARD\n", "Lukasiewicz", "Jan ?", "", "", "",
       "", "", "", "", "", ""},
  };
  for (const Case& c : cases) {
    const VcardFile f = parse_vcards(c.text);
    // Stops the test if the card was not read, since cards[0] is used below.
    ASSERT_EQ(f.cards.size(), 1u) << c.what;
    // The message looks at errors[0] only when there is one, because it is built from the list
    // that is expected to be empty.
    EXPECT_TRUE(f.errors.empty()) << c.what << ": " << (f.errors.empty() ? "" : f.errors[0].text);
    const CardName r = name_of_card(f.cards[0]);
    EXPECT_EQ(r.error, "") << c.what;
    const NameRecord& n = r.nam;
    EXPECT_EQ(n.NAM_LAST.clipped(), c.last) << c.what;
    EXPECT_EQ(n.NAM_FIRST.clipped(), c.first) << c.what;
    EXPECT_EQ(n.NAM_COMPANY.clipped(), c.company) << c.what;
    EXPECT_EQ(n.NAM_ADDR1.clipped(), c.addr1) << c.what;
    EXPECT_EQ(n.NAM_ADDR2.clipped(), c.addr2) << c.what;
    EXPECT_EQ(n.NAM_CITY.clipped(), c.city) << c.what;
    EXPECT_EQ(n.NAM_WORK.clipped(), c.work) << c.what;
    EXPECT_EQ(n.NAM_EXT.clipped(), c.ext) << c.what;
    EXPECT_EQ(n.NAM_HOME.clipped(), c.home) << c.what;
    EXPECT_EQ(n.NAM_FAX.clipped(), c.fax) << c.what;
    EXPECT_EQ(n.NAM_OTHER.clipped(), c.other) << c.what;
  }
}

TEST(Vcard, ABrokenCardIsReportedWithItsLineAndTheOthersAreRead) {
  // Six cards: three are rejected while parsing, and three parse, of which the last turns out to
  // have no name.
  const std::string text =
      "BEGIN:VCARD\nVERSION:3.0\nN:One;A;;;\nEND:VCARD\n"
      "BEGIN:VCARD\nVERSION:3.0\nthis is no property\nN:Two;B;;;\nEND:VCARD\n"  // lines 5-9
      "BEGIN:VCARD\nN:NoVersion;C;;;\nEND:VCARD\n"                              // lines 10-12
      "BEGIN:VCARD\nVERSION:4.0\nN:Three;D;;;\nCATEGORIES:Customers,Old\\, dear friends\nEND:VCARD\n"
      "BEGIN:VCARD\nVERSION:4.0\nFN:\nEND:VCARD\n"  // no name at all
      "BEGIN:VCARD\nVERSION:4.0\nN:Cut;Off;;;\n";   // no end
  const VcardFile f = parse_vcards(text);
  // A rejected card leaves no placeholder in cards, so the positions below count only those that
  // parsed.
  ASSERT_EQ(f.cards.size(), 3u);
  ASSERT_EQ(f.errors.size(), 3u);
  // An error carries the line of the card's BEGIN, here 5; the offending line, 7, is named in the
  // text.
  EXPECT_EQ(f.errors[0].line, 5);
  EXPECT_EQ(f.errors[0].text, "line 7 is not a property");
  EXPECT_EQ(f.errors[1].line, 10);
  EXPECT_EQ(f.errors[1].text, "no VERSION");
  EXPECT_EQ(f.errors[2].text, "no END:VCARD");
  EXPECT_EQ(name_of_card(f.cards[0]).nam.NAM_LAST.clipped(), "One");
  const CardName three = name_of_card(f.cards[1]);
  EXPECT_EQ(three.nam.NAM_LAST.clipped(), "Three");
  // The plain comma separates two categories, while the escaped one belongs to the second and
  // loses its backslash.
  EXPECT_EQ(three.extras.categories, (std::vector<std::string>{"Customers", "Old, dear friends"}));
  // A missing name is not a parse error; it shows up only when the card is turned into a record.
  EXPECT_EQ(name_of_card(f.cards[2]).error, "no name (N, FN or ORG)");
}

TEST(Vcard, ANameIsWrittenAsAVersion4Card) {
  NameRecord n;
  n.NAM_TITLE = "Mr.";
  n.NAM_FIRST = "Fran\x87ois";  // code page 437: ç
  n.NAM_LAST = "Dubois";
  n.NAM_COMPANY = "Caf\x82 du Parc; Lyon";
  n.NAM_ADDR1 = "12, rue Centrale";
  n.NAM_CITY = "Lyon";
  n.NAM_COUNTRY = "France";
  n.NAM_WORK = "04 72 00 00 01";
  n.NAM_EXT = "15";
  n.NAM_OTHER = "06 00 00 00 09";
  // The day of the last change is written as REV, at midnight because the record holds no time.
  n.NAM_CHANGED = day_serial(2026, 12, 23);
  CardExtras x;
  x.uid = "urn:uuid:6f1c5b7e-0000-4000-8000-000000000001";
  // The comma in the second category has to be escaped on output, or it would read back as two.
  x.categories = {"Customers", "Friends, old"};
  // A birthday without a year: March 14.
  x.bday = "--0314";
  // Blank state and zip keep their semicolons in ADR, because its parts are told apart by
  // position, while the blank home and fax numbers get no TEL line. FN leaves out the title, which
  // goes into N. The extension is appended to the work number as x15.
  const std::string expected =
      "BEGIN:VCARD\r\n"
      "VERSION:4.0\r\n"
      "UID:urn:uuid:6f1c5b7e-0000-4000-8000-000000000001\r\n"
      "FN:Fran\xC3\xA7ois Dubois\r\n"
      "N:Dubois;Fran\xC3\xA7ois;;Mr.;\r\n"
      "ORG:Caf\xC3\xA9 du Parc\\; Lyon\r\n"
      "ADR:;;12\\, rue Centrale;Lyon;;;France\r\n"
      "TEL;TYPE=work;VALUE=text:04 72 00 00 01 x15\r\n"
      "TEL;TYPE=voice;VALUE=text:06 00 00 00 09\r\n"
      "CATEGORIES:Customers,Friends\\, old\r\n"
      "BDAY:--0314\r\n"
      "REV:20261223T000000Z\r\n"
      "END:VCARD\r\n";
  EXPECT_EQ(card_of_name(n, x), expected);

  // And back: the same fields.
  const VcardFile f = parse_vcards(expected);
  ASSERT_EQ(f.cards.size(), 1u);
  const CardName back = name_of_card(f.cards[0]);
  NameRecord want = n;
  // The change date is not taken from REV when a card is read, so it is cleared before the whole
  // records are compared.
  want.NAM_CHANGED = 0;
  // Comparing whole records also shows that x15 is split off again and that the voice number
  // returns to NAM_OTHER.
  EXPECT_EQ(back.nam, want);
  EXPECT_EQ(back.extras.uid, x.uid);
  EXPECT_EQ(back.extras.categories, x.categories);
  EXPECT_EQ(back.extras.bday, "--0314");
}

TEST(Vcard, LongLinesAreFoldedAt75OctetsNeverInsideACharacter) {
  // "NOTE:" and 70 letters fill the first line to exactly 75 octets, so the fold falls right
  // before the two-byte characters.
  const std::string value(70, 'a');
  const std::string folded = vcard_fold("NOTE:" + value + "\xC3\xA9\xC3\xA9");
  // 75 octets: "NOTE:" and 70 a's; the two-byte é goes whole onto the next line.
  EXPECT_EQ(folded, "NOTE:" + value + "\r\n \xC3\xA9\xC3\xA9\r\n");
  // Reading removes each line break with the blank that follows it, which restores the value. It
  // is still UTF-8 at this stage; the change to code page 437 comes with name_of_card.
  EXPECT_EQ(
      parse_vcards("BEGIN:VCARD\r\nVERSION:4.0\r\n" + folded + "END:VCARD\r\n").cards[0].first("NOTE")->value,
      value + "\xC3\xA9\xC3\xA9");
}

}  // namespace
}  // namespace rostella
