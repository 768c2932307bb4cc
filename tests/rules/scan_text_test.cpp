// The scan's search text and its terms.
#include "rules/scan_text.hpp"

#include <gtest/gtest.h>

namespace rostella {
namespace {

// Fills every place a scan can search. The country and one category are in lower case to show the
// upper-casing, and category slot 1 stays blank to show that a gap adds nothing.
NameRecord sample() {
  NameRecord n;
  n.NAM_FIRST = "John";
  n.NAM_LAST = "Smith";
  n.NAM_COMPANY = "Acme Tools";
  n.NAM_ADDR1 = "12 Elm St";
  n.NAM_ADDR2 = "Suite 4";
  n.NAM_CITY = "New York";
  n.NAM_STATE = "NY";
  n.NAM_ZIP = "10001";
  n.NAM_COUNTRY = "usa";
  n.NAM_CATS[0] = "AB";
  n.NAM_CATS[2] = "vip";
  n.NAM_CATS[3] = "CD";
  return n;
}

TEST(ScanText, JoinsTheFlaggedPlacesWithoutSeparators) {
  const NameRecord n = sample();
  // Places not named in the initializer stay false, so each case searches just the places it
  // lists.
  struct Case {
    ScanPlaces places;
    const char* text;
  } cases[] = {
      {{.name = true}, "JOHNSMITH"},
      {{.company = true}, "ACME TOOLS"},
      {{.address = true}, "12 ELM STSUITE 4"},
      {{.city = true, .state = true, .zip = true, .country = true}, "NEW YORKNY10001USA"},
      {{.cats = true}, "ABVIPCD"},
      {{.name = true, .cats = true}, "JOHNSMITHABVIPCD"},
      {{}, ""},
  };
  for (const Case& c : cases) {
    // Trailing blanks are stripped before comparing; blanks inside the text, as in "ACME TOOLS",
    // have to match.
    std::string t = scan_search_text(n, c.places);
    while (!t.empty() && t.back() == ' ') t.pop_back();
    EXPECT_EQ(t, c.text);
  }
  NameRecord upper;
  upper.NAM_FIRST =
      "\x81"
      "b";  // only a..z change
  // The byte 0x81 must come through as it is, while the b after it becomes B.
  EXPECT_EQ(scan_search_text(upper, {.name = true}).substr(0, 2),
            "\x81"
            "B");
}

TEST(ScanText, TermGroups) {
  // Sets terms 1, 2, 5 and 6; terms 3 and 4 stay blank throughout.
  auto terms = [](const char* t1, const char* t2, const char* t5, const char* t6) {
    std::array<Text<15>, 6> a;
    a[0] = t1;
    a[1] = t2;
    a[4] = t5;
    a[5] = t6;
    return a;
  };
  // Term 5 narrows term 1 and term 6 narrows term 2, and either pair is enough. With JONES, SMITH
  // and JOHN as terms 1, 2 and 6, the first pair fails on JOHNSMITH but the second finds both its
  // words.
  struct Case {
    const char* text;
    std::array<Text<15>, 6> terms;
    bool passes;
  } cases[] = {
      {"JOHNSMITH", terms("SMITH", "", "", ""), true},
      {"JAMESMITHERS", terms("SMITH", "", "", ""), true},   // across the joined pieces
      {"JOHNSMITH", terms("SMITH", "", "JOHN", ""), true},  // terms 1 and 5 both needed
      {"BOBSMITH", terms("SMITH", "", "JOHN", ""), false},
      {"BOBJONES", terms("", "", "JONES", ""), false},           // term 5 alone never passes
      {"JOHNSMITH", terms("JONES", "SMITH", "", "JOHN"), true},  // terms 2 and 6
      {"JOHNSMITH", terms("", "", "", ""), false},               // blank terms never match
      {"    ", terms("SMITH", "", "", ""), false},
      {"", terms("X", "", "", ""), false},
      {"smith", terms("SMITH", "", "", ""), false},  // exact bytes
  };
  for (const Case& c : cases) EXPECT_EQ(scan_text_passes(c.text, c.terms), c.passes) << c.text;
}

}  // namespace
}  // namespace rostella
