// The Utilities window: what it shows, the setup screens reached from it, and the range and
// scan cleared after an item; Setup 1 from the Printing window too.
#include <gtest/gtest.h>

#include "procedures/catalogue.hpp"
#include "support/test_app.hpp"

namespace rostella {
namespace {

using testing::TestApp;

bool on_screen(const HeadlessTerminal& term, std::string_view text) {
  return term.dump().find(text) != std::string::npos;
}

TEST(UtilitiesMenu, ShowsTheSelectionAndReachesBothSetupScreens) {
  TestApp t;
  t.call(UTL_MENU, false);
  EXPECT_TRUE(on_screen(t.term, "** All Names **")) << t.term.dump();
  EXPECT_TRUE(on_screen(t.term, "Change categorys"));

  // The item's key, or the highlight and Enter; leaving the screen comes back to the window.
  for (auto [keys, title] : {std::pair{std::vector<KeyCode>{'1'}, "Setup 1"},
                             std::pair{std::vector<KeyCode>{key::Down, key::Enter}, "Setup 2"}}) {
    TestApp u;
    for (KeyCode k : keys) u.term.push_key(k);
    u.call(UTL_MENU, false);
    EXPECT_TRUE(on_screen(u.term, title)) << u.term.dump();
    TestApp v;
    for (KeyCode k : keys) v.term.push_key(k);
    v.term.push_key(key::ShiftEsc);
    v.call(UTL_MENU, false);
    EXPECT_FALSE(on_screen(v.term, title)) << v.term.dump();
    EXPECT_TRUE(on_screen(v.term, "Change categorys"));
  }
}

TEST(UtilitiesMenu, ARangeShowsUntilAnItemRuns) {
  TestApp t;
  t.app.RANGE_STATE = RANGE_START;
  t.app.RANGE_LABEL = "Start Name";
  t.app.SCAN_ON = 1;
  t.term.push_keys({'2', key::ShiftEsc});
  t.call(UTL_MENU, false);
  EXPECT_EQ(t.app.RANGE_STATE, RANGE_NONE);
  EXPECT_EQ(t.app.SCAN_ON, 0);
  EXPECT_FALSE(on_screen(t.term, "Start Name")) << t.term.dump();

  TestApp u;
  u.app.RANGE_STATE = RANGE_START;
  u.app.RANGE_LABEL = "Start Name";
  u.app.SCAN_ON = 1;
  u.call(UTL_MENU, false);
  EXPECT_TRUE(on_screen(u.term, "Start Name   Scan Names")) << u.term.dump();
  u.term.push_key(key::Esc);
  u.call(UTL_MENU);

  // A scan (F3) without a range: the window says so once, however often it is shown again.
  TestApp v;
  v.term.push_keys({key::F3, 'y'});
  for (int i = 0; i < 7; ++i) v.term.push_key(key::Enter);
  v.term.push_keys({'x', key::ShiftEnter, key::F9, key::ShiftEsc, key::F9, key::ShiftEsc});
  v.call(UTL_MENU, false);
  EXPECT_EQ(v.app.SCAN_ON, 1);
  const std::string row = v.term.row_text(2);
  EXPECT_NE(row.find("Scan Names"), std::string::npos) << v.term.dump();
  EXPECT_EQ(row.find("Scan Names"), row.rfind("Scan Names")) << v.term.dump();
}

// F8 in the Printing window opens Setup 1, and leaving it comes back to the window.
TEST(PrintingWindow, F8OpensSetup1) {
  TestApp t;
  t.term.push_key(key::F8);
  t.call(RPT_MENU, false);
  EXPECT_TRUE(on_screen(t.term, "Envelopes:  Lines high (6-66):")) << t.term.dump();

  TestApp u;
  u.term.push_keys({key::F8, key::ShiftEsc});
  u.call(RPT_MENU, false);
  EXPECT_TRUE(on_screen(u.term, "Date/Note Reports")) << u.term.dump();
  EXPECT_FALSE(on_screen(u.term, "Envelopes:  Lines high (6-66):"));
}

}  // namespace
}  // namespace rostella
