// The name scan: the definition screen (its fields, checks and keys, and what it leaves in the
// SCAN_ variables) and the result list (its header and lines, forward paging, Enter through the
// name form and the page filled again from the name's new place, the one-name keys, Esc), and
// the Views window running a scan only when there is something to look for.
#include <gtest/gtest.h>

#include <cstring>
#include <functional>
#include <string>
#include <vector>

#include "data/day_serial.hpp"
#include "data/name_keys.hpp"
#include "dates_support.hpp"
#include "names_support.hpp"
#include "procedures/catalogue.hpp"
#include "screen/update_protocol.hpp"
#include "support/test_app.hpp"

namespace rostella {
namespace {

using testing::add_category;
using testing::clip;
using testing::find_on_screen;
using testing::stages;
using testing::TestApp;

constexpr std::int32_t kChanged = 82000;  // every name's last-changed date

std::int32_t add(App& app, std::string_view first, std::string_view last, std::string_view company = "",
                 std::string_view city = "", std::string_view state = "", std::string_view zip = "",
                 std::int32_t changed = kChanged) {
  NameRecord r;
  r.NAM_FIRST = first;
  r.NAM_LAST = last;
  r.NAM_COMPANY = company;
  r.NAM_CITY = city;
  r.NAM_STATE = state;
  r.NAM_ZIP = zip;
  r.NAM_CHANGED = changed;
  fix_keys(r);
  EXPECT_TRUE(app.names_file.add(r)) << app.names_file.error_text();
  return app.names_file.record_number();
}

// ---- the definition screen ----------------------------------------------------------------

// Screen position of window row r, column c of the scan definition window.
struct ScanWindow {
  const HeadlessTerminal& term;
  int top = 0, left = 0;
  explicit ScanWindow(const HeadlessTerminal& t) : term(t) {
    const auto title = find_on_screen(t, "Scan Names");
    if (title) {
      top = title->first - 1;
      left = title->second - 5;
    }
  }
  std::string at(int r, int c, int len) const { return term.text(top + r, left + c, len); }
  bool cursor_at(int r, int c) const { return term.cursor().row == top + r && term.cursor().col == left + c; }
};

TEST(ScanSet, ShowsTheStoredDefinitionAndClearsTheScan) {
  TestApp t;
  App& app = t.app;
  app.SCAN_ON = 1;
  app.SCAN_AFTER = 80000;
  app.STATUS_MESSAGE = "No names found";
  app.SCAN_IN_CITY = "Y";
  app.SCAN_TERM1 = "BOSTON";
  app.SCAN_TERM6 = "SALEM";
  stages(t.term, {[&](HeadlessTerminal& term) {
           const ScanWindow w(term);
           EXPECT_EQ(app.SCAN_ON, 0);
           EXPECT_EQ(app.SCAN_AFTER, 0);
           EXPECT_TRUE(app.STATUS_MESSAGE.blank());
           const struct {
             int row, col;
             const char* text;
           } texts[] = {
               {3, 4, "Where to look:"},
               {3, 24, "First, Last Name (Y?):"},
               {3, 56, "Company (Y?):"},
               {4, 23, "Address lines 1-2 (Y?):"},
               {4, 59, "City (Y?): Y"},
               {5, 35, "State (Y?):"},
               {5, 60, "Zip (Y?):"},
               {6, 33, "Country (Y?):"},
               {6, 53, "Categories (Y?):"},
               {8, 4, "What to look for:"},
               {8, 28, "BOSTON         "},
               {8, 45, "or"},
               {10, 24, "or"},
               {10, 45, "or"},
               {12, 44, "AND"},
               {14, 45, "or  SALEM"},
               {18, 4, "Select by date:"},
               {18, 25, "Select only Names Last Changed after:"},
               {18, 63, "  /  /  "},
               {19, 29, "(blank to disregard date)"},
               {19, 63, "MM/DD/YY"},
               {22, 5, "F6 Categories"},
               {22, 27, "Shift<Enter> Update"},
               {22, 54, "Shift<Esc> Quit"},
           };
           for (const auto& x : texts)
             EXPECT_EQ(w.at(x.row, x.col, static_cast<int>(std::strlen(x.text))), x.text) << x.text;
           term.push_key(key::ShiftEsc);
         }});
  t.call(SCAN_SET);
  EXPECT_EQ(app.SCAN_ON, 0);
  EXPECT_EQ(app.SCAN_TERM1, "BOSTON");
}

// What Shift-Enter (or Shift-Esc) leaves, after keys typed from the first place flag.
TEST(ScanSet, WhatTheDefinitionLeaves) {
  const std::vector<KeyCode> to_date(14, key::Enter);  // from the first flag to the date
  auto keys = [](std::initializer_list<std::vector<KeyCode>> parts) {
    std::vector<KeyCode> all;
    for (const auto& p : parts) all.insert(all.end(), p.begin(), p.end());
    return all;
  };
  auto typed = [](std::string_view s) { return std::vector<KeyCode>(s.begin(), s.end()); };
  const struct Case {
    const char* what;
    std::vector<KeyCode> keys;
    std::uint8_t on;
    std::int32_t after;
    const char* name_flag;
    const char* company_flag;
    const char* term1;
  } cases[] = {
      {"nothing flagged, no date", {key::ShiftEnter}, 0, 0, "", "", ""},
      {"a date alone", keys({to_date, typed("120125"), {key::ShiftEnter}}), 0, day_serial(2025, 12, 1), "",
       "", ""},
      {"a year past the window is last century", keys({to_date, typed("010231"), {key::ShiftEnter}}), 0,
       day_serial(1931, 1, 2), "", "", ""},
      {"a flag and a term, upper case; the flag leaves by itself",
       keys({typed("ny"), std::vector<KeyCode>(6, key::Enter), typed("smith"), {key::ShiftEnter}}), 1, 0, "N",
       "Y", "SMITH"},
      {"Up goes back a field",
       keys({{key::Enter, key::Up},
             typed("y"),
             std::vector<KeyCode>(7, key::Enter),
             typed("x"),
             {key::ShiftEnter}}),
       1, 0, "Y", "", "X"},
      {"Shift-Esc keeps what was typed, with no scan", keys({typed("y"), {key::ShiftEsc}}), 0, 0, "Y", "",
       ""},
  };
  for (const Case& c : cases) {
    TestApp t;
    for (KeyCode k : c.keys) t.term.push_key(k);
    t.call(SCAN_SET);
    EXPECT_EQ(t.app.SCAN_ON, c.on) << c.what;
    EXPECT_EQ(t.app.SCAN_AFTER, c.after) << c.what;
    EXPECT_EQ(t.app.SCAN_IN_NAME.clipped(), c.name_flag) << c.what;
    EXPECT_EQ(t.app.SCAN_IN_COMPANY.clipped(), c.company_flag) << c.what;
    EXPECT_EQ(t.app.SCAN_TERM1.clipped(), c.term1) << c.what;
  }
}

// Shift-Enter with a place flagged and no first term beeps and puts the cursor on the first
// term; F6 shows the categories and comes back to the same field.
TEST(ScanSet, TheFirstTermIsNeededAndF6ShowsTheCategories) {
  TestApp t;
  add_category(t.app, "GOLF", "Golf partners");
  t.term.push_text("y");
  t.term.push_key(key::ShiftEnter);
  int beeps = 0;
  stages(t.term, {[&](HeadlessTerminal& term) {
                    const ScanWindow w(term);
                    EXPECT_EQ(term.beeps(), 1);
                    EXPECT_TRUE(w.cursor_at(8, 28)) << term.cursor().row << "," << term.cursor().col;
                    EXPECT_EQ(t.app.SCAN_ON, 0);
                    beeps = term.beeps();
                    term.push_key(key::F6);
                  },
                  [&](HeadlessTerminal& term) {
                    EXPECT_TRUE(find_on_screen(term, "Golf partners")) << term.dump();
                    term.push_key(key::ShiftEsc);
                  },
                  [&](HeadlessTerminal& term) {
                    const ScanWindow w(term);
                    EXPECT_FALSE(find_on_screen(term, "Golf partners"));
                    EXPECT_TRUE(w.cursor_at(8, 28));
                    term.push_text("golf");
                    term.push_key(key::ShiftEnter);
                  }});
  t.call(SCAN_SET);
  EXPECT_EQ(t.term.beeps(), beeps);
  EXPECT_EQ(t.app.SCAN_ON, 1);
  EXPECT_EQ(t.app.SCAN_TERM1.clipped(), "GOLF");
}

// ---- the result list ----------------------------------------------------------------------

void scan_for(App& app, const char* term, bool in_name, bool in_company) {
  app.SCAN_ON = 1;
  app.SCAN_IN_NAME = in_name ? "Y" : "";
  app.SCAN_IN_COMPANY = in_company ? "Y" : "";
  app.SCAN_TERM1 = term;
}

std::string row_of(const HeadlessTerminal& term, int r) {
  return term.text(5 + r, 2, 78);
}
std::string name_at(const HeadlessTerminal& term, int r) {
  return clip(term.text(5 + r, 3, 28));
}
int highlighted(const HeadlessTerminal& term) {
  for (int r = 1; r <= 16; ++r)
    if (term.attr(5 + r, 3) != term.attr(2, 3)) return r;
  return 0;
}

TEST(ScanNames, TheHeaderAndTheLines) {
  const struct {
    const char* category;
    const char* searching;
    const char* heading;
  } cases[] = {
      {"", "** All Names **", ""},
      {"GOLF", "Category: GOLF", "Golf partners"},
      {"NONE", "Category: NONE", "** Invalid Category **"},
  };
  for (const auto& c : cases) {
    TestApp t;
    add_category(t.app, "GOLF", "Golf partners");
    NameRecord r;
    r.NAM_FIRST = "Margaret Elizabeth";
    r.NAM_LAST = "Fitzgerald-Bowes";
    r.NAM_COMPANY = "Northern Lights Trading Co";
    r.NAM_CITY = "Fort Lauderdale Beach";
    r.NAM_STATE = "FL";
    r.NAM_ZIP = "33301-1234";
    r.NAM_CATS[0] = "GOLF";
    r.NAM_CATS[1] = "NONE";  // a code CATS.FIL does not know
    r.NAM_CHANGED = kChanged;
    fix_keys(r);
    ASSERT_TRUE(t.app.names_file.add(r));
    NameRecord only_company;
    only_company.NAM_COMPANY = "Golf World";  // its last name holds a copy of the company
    only_company.NAM_CATS[0] = "GOLF";
    only_company.NAM_CHANGED = kChanged;
    fix_keys(only_company);
    ASSERT_TRUE(t.app.names_file.add(only_company));
    t.app.set.SET_CATEGORY = c.category;
    // In the name or the company: the company-only name passes by its company alone.
    scan_for(t.app, "GOLF", true, true);
    t.app.SCAN_TERM2 = "LIGHTS";
    stages(t.term, {[&](HeadlessTerminal& term) {
             EXPECT_EQ(term.text(2, 4, 31), std::string("Searching: ") + c.searching +
                                                std::string(20 - std::strlen(c.searching), ' '))
                 << term.dump();
             EXPECT_EQ(term.text(2, 48, 10), "Scan Names");
             EXPECT_EQ(clip(term.text(2, 69, 7)), "");
             EXPECT_EQ(clip(term.text(4, 3, 28)), c.heading);
             EXPECT_EQ(term.text(4, 33, 7), "Company");
             EXPECT_EQ(term.text(4, 55, 4), "City");
             EXPECT_EQ(term.text(4, 71, 2), "ST");
             EXPECT_EQ(term.text(4, 75, 3), "ZIP");
             EXPECT_EQ(row_of(term, 1),
                       " Fitzgerald-Bowes, Margaret E\xB3Northern Lights Tradi\xB3"
                       "Fort Lauderdale \xB3"
                       "FL\xB3"
                       "33301 ");
             if (std::string(c.category) != "NONE") {
               EXPECT_EQ(row_of(term, 2), " " + std::string(28, ' ') + "\xB3" + "Golf World" +
                                              std::string(11, ' ') + "\xB3" + std::string(16, ' ') +
                                              "\xB3  \xB3      ");
             }
             EXPECT_EQ(term.text(23, 3, 8), "Esc Quit");
             EXPECT_EQ(term.text(24, 3, 11), "F2 Envelope");
             term.push_key(key::Esc);
           }});
    t.call(SCAN_NME);
    EXPECT_TRUE(t.app.STATUS_MESSAGE.blank()) << c.category;
  }
}

// 20 names pass among others that do not. Down on the last line brings the 17th; PgDn the rest
// (3 lines, the highlight no lower than the last); PgDn on the last page takes the highlight to
// the last line; Down there does nothing; PgUp does nothing; Ctrl-PgUp starts again from the top.
TEST(ScanNames, ForwardPagingOnly) {
  TestApp t;
  for (int i = 0; i < 30; ++i) {
    char last[16];
    std::snprintf(last, sizeof last, "Name%02d", i);
    add(t.app, "", last, i % 3 == 2 ? "Plain" : "Widget Works");
  }
  // Names 0, 1, 3, 4, 6, 7 ... pass: 20 of them, Name00 to Name28.
  scan_for(t.app, "WIDGET", false, true);
  stages(t.term, {[&](HeadlessTerminal& term) {
                    EXPECT_EQ(name_at(term, 1), "Name00") << term.dump();
                    EXPECT_EQ(name_at(term, 16), "Name22");
                    for (int i = 0; i < 16; ++i) term.push_key(key::Down);
                  },
                  [&](HeadlessTerminal& term) {
                    EXPECT_EQ(name_at(term, 1), "Name01") << term.dump();
                    EXPECT_EQ(name_at(term, 16), "Name24");
                    EXPECT_EQ(highlighted(term), 16);
                    term.push_key(key::PgDn);
                  },
                  [&](HeadlessTerminal& term) {
                    EXPECT_EQ(name_at(term, 1), "Name25") << term.dump();
                    EXPECT_EQ(name_at(term, 3), "Name28");
                    EXPECT_EQ(name_at(term, 4), "");
                    EXPECT_EQ(highlighted(term), 3);
                    term.push_keys({key::Up, key::Up, key::PgDn});
                  },
                  [&](HeadlessTerminal& term) {
                    EXPECT_EQ(name_at(term, 1), "Name25") << term.dump();
                    EXPECT_EQ(highlighted(term), 3);
                    term.push_key(key::Down);  // alone: its read's Esc poll drops keys typed ahead
                  },
                  [&](HeadlessTerminal& term) {
                    EXPECT_EQ(name_at(term, 1), "Name25") << term.dump();
                    EXPECT_EQ(highlighted(term), 3);
                    term.push_key(key::PgUp);
                  },
                  [&](HeadlessTerminal& term) {
                    EXPECT_EQ(name_at(term, 1), "Name25") << term.dump();
                    EXPECT_EQ(highlighted(term), 3);
                    term.push_key(key::CtrlPgUp);
                  },
                  [&](HeadlessTerminal& term) {
                    EXPECT_EQ(name_at(term, 1), "Name00") << term.dump();
                    EXPECT_EQ(highlighted(term), 1);
                    term.push_key(key::ShiftEsc);
                  }});
  t.call(SCAN_NME);
  EXPECT_TRUE(t.app.STATUS_MESSAGE.blank());
}

// Enter changes the name in the name form; the page is filled again from the name's new place
// in name order, so a name that no longer passes is gone and the page starts after it, and a
// name that still passes heads the page.
TEST(ScanNames, AChangedNameIsLookedForAgainWhereItNowStands) {
  TestApp t;
  add(t.app, "Dan", "Jones");
  add(t.app, "Anna", "Smith");
  const std::int32_t bob = add(t.app, "Bob", "Smith");
  add(t.app, "Carl", "Smithers");
  const std::int32_t eve = add(t.app, "Eve", "Tsmith");
  scan_for(t.app, "SMITH", true, false);
  // Enter opens the name form on the title; two more reach the last name.
  auto edit_last = [](HeadlessTerminal& term, std::initializer_list<KeyCode> edit) {
    term.push_keys({key::Enter, key::Enter, key::Enter});
    term.push_keys(edit);
    term.push_key(key::ShiftEnter);
  };
  stages(t.term, {[&](HeadlessTerminal& term) {
                    EXPECT_EQ(name_at(term, 1), "Smith, Anna") << term.dump();
                    EXPECT_EQ(name_at(term, 4), "Tsmith, Eve");
                    term.push_key(key::Down);
                    edit_last(term, {key::Del});  // Smith -> mith
                  },
                  [&](HeadlessTerminal& term) {
                    // "MITH" sorts before "SMITH": the page goes on from there, without Bob.
                    EXPECT_EQ(name_at(term, 1), "Smith, Anna") << term.dump();
                    EXPECT_EQ(name_at(term, 2), "Smithers, Carl");
                    EXPECT_EQ(name_at(term, 3), "Tsmith, Eve");
                    EXPECT_EQ(name_at(term, 4), "");
                    EXPECT_EQ(highlighted(term), 1);
                    term.push_keys({key::Down, key::Down});
                    edit_last(term, {key::Del, 'A'});  // Tsmith -> Asmith
                  },
                  [&](HeadlessTerminal& term) {
                    EXPECT_EQ(name_at(term, 1), "Asmith, Eve") << term.dump();
                    EXPECT_EQ(name_at(term, 2), "Smith, Anna");
                    EXPECT_EQ(name_at(term, 4), "");
                    EXPECT_EQ(highlighted(term), 1);
                    term.push_key(key::Esc);
                  }});
  t.call(SCAN_NME);
  NameRecord r;
  ASSERT_TRUE(t.app.names_file.get(bob, r));
  EXPECT_EQ(r.NAM_LAST.clipped(), "mith");
  ASSERT_TRUE(t.app.names_file.get(eve, r));
  EXPECT_EQ(r.NAM_LAST.clipped(), "Asmith");
}

// F5 and F4 show the dates and the notes of the highlighted name, and the list comes back.
TEST(ScanNames, TheDatesAndNotesOfOneName) {
  TestApp t;
  add(t.app, "Anna", "Smith");
  add(t.app, "Bob", "Smith");
  scan_for(t.app, "SMITH", true, false);
  std::vector<std::function<void(HeadlessTerminal&)>> steps;
  for (const KeyCode k : {key::F5, key::F4}) {
    // Down in a stage of its own: the Esc poll of the read it makes drops any key typed ahead.
    steps.push_back([](HeadlessTerminal& term) { term.push_key(key::Down); });
    steps.push_back([k](HeadlessTerminal& term) {
      EXPECT_EQ(name_at(term, 2), "Smith, Bob") << term.dump();
      term.push_key(k);
    });
    steps.push_back([&t, k](HeadlessTerminal& term) {
      EXPECT_EQ(t.app.DATE_VIEW_MODE, k == key::F5 ? DATE_VIEW_NAME_DATES : DATE_VIEW_NAME_NOTES)
          << term.dump();
      EXPECT_EQ(t.app.nam.NAM_FIRST.clipped(), "Bob");
      EXPECT_TRUE(find_on_screen(term, "Bob")) << term.dump();
      term.push_key(key::ShiftEsc);
    });
  }
  steps.push_back([](HeadlessTerminal& term) {
    EXPECT_EQ(name_at(term, 1), "Smith, Anna") << term.dump();
    term.push_key(key::ShiftEsc);
  });
  stages(t.term, std::move(steps));
  t.call(SCAN_NME);
}

// Esc while the page fills asks "Quit this? Y/N"; Y ends the scan at once.
TEST(ScanNames, EscThenYEndsTheScan) {
  TestApp t;
  add(t.app, "Anna", "Smith");
  scan_for(t.app, "SMITH", true, false);
  t.term.push_key(key::Esc);
  stages(t.term, {[&](HeadlessTerminal& term) {
           EXPECT_TRUE(find_on_screen(term, "Quit this? Y/N")) << term.dump();
           term.push_key('Y');
         }});
  t.call(SCAN_NME);
  EXPECT_FALSE(find_on_screen(t.term, "Smith, Anna"));
  EXPECT_TRUE(t.app.STATUS_MESSAGE.blank());
}

// The Views window runs the scan only when a date or a place was given; a scan that finds
// nothing leaves "No names found" on show.
TEST(ScanNames, FromTheViewsWindow) {
  const struct {
    std::vector<KeyCode> keys;  // on the scan definition screen
    const char* status;
  } cases[] = {
      {{key::ShiftEnter}, ""},
      {{'y', key::Enter, key::Enter, key::Enter, key::Enter, key::Enter, key::Enter, key::Enter, 'Q', 'Q',
        key::ShiftEnter},
       "No names found"},
  };
  for (const auto& c : cases) {
    TestApp t;
    add(t.app, "Anna", "Smith");
    t.term.push_key('s');
    for (KeyCode k : c.keys) t.term.push_key(k);
    stages(t.term, {[&](HeadlessTerminal& term) {
             EXPECT_EQ(term.text(8, 26, 30), centred(c.status, 30)) << term.dump();
             EXPECT_FALSE(find_on_screen(term, "Searching:"));
             term.push_key(key::Esc);
           }});
    t.call(VEW_MENU);
  }
}

}  // namespace
}  // namespace rostella
