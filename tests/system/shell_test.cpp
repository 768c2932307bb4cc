// The quit confirmation in both forms and the main menu's own behaviour, headless.
#include "shell/shell.hpp"

#include <gtest/gtest.h>

#include "procedures/catalogue.hpp"
#include "support/test_app.hpp"

namespace rostella {
namespace {

using testing::TestApp;

// The stale "Q" is there so that a blank answer proves the call itself cleared the field, rather
// than leaving it as it was.
TEST(EscChek, PollWithNoKeyWaitingReturnsBlankAtOnce) {
  TestApp t;
  t.app.QUIT_ANSWER = "Q";
  t.call(ESC_CHEK);
  EXPECT_TRUE(t.app.QUIT_ANSWER.blank());
  EXPECT_EQ(t.term.beeps(), 0);
}

TEST(EscChek, PollSwallowsAKeyThatIsNotEsc) {
  TestApp t;
  t.term.push_keys({'x', key::F5});
  t.call(ESC_CHEK);
  EXPECT_TRUE(t.app.QUIT_ANSWER.blank());
  // Two keys were queued and one was read, so F5 must still be there for whoever reads next.
  EXPECT_EQ(t.term.pending(), 1u) << "only the one waiting key is consumed";
}

TEST(EscChek, PolledEscAsksAndReturnsTheAnswer) {
  const struct {
    char typed;
    const char* answer;
  } cases[] = {{'y', "Y"}, {'Y', "Y"}, {'n', "N"}};
  for (const auto& c : cases) {
    TestApp t;
    // The first Esc is the key the poll finds, and it opens the question; the typed letter then
    // answers it. A 'y' comes back as "Y", so callers need to compare capitals only.
    t.term.push_key(key::Esc);
    t.term.push_key(static_cast<KeyCode>(c.typed));
    t.term.on_idle = [](HeadlessTerminal& term) { ADD_FAILURE() << "window still open:\n" << term.dump(); };
    t.call(ESC_CHEK, false);
    EXPECT_EQ(t.app.QUIT_ANSWER, c.answer) << c.typed;
  }
}

TEST(EscChek, TheWindowTakesOnlyYOrN) {
  TestApp t;
  // With this value preset the call goes straight to the question without polling: the first
  // queued key, Enter, is already refused with a beep.
  t.app.QUIT_ANSWER = "\xFF";
  bool seen = false;
  t.term.push_keys({key::Enter, 'x', key::Esc});
  t.term.on_idle = [&](HeadlessTerminal& term) {
    // The handler may be entered again, and the checks and the 'n' belong to the first time only.
    if (seen) return;
    seen = true;
    // Still asking after a blank Enter, a wrong letter and Esc, with a beep for each.
    EXPECT_NE(term.dump().find("Quit this? Y/N"), std::string::npos) << term.dump();
    EXPECT_EQ(term.beeps(), 3);
    term.push_key('n');
  };
  t.call(ESC_CHEK);
  EXPECT_TRUE(seen);
  EXPECT_EQ(t.app.QUIT_ANSWER, "N");
}

TEST(Menu, ClearsRangeScanAndStatusEachTimeItRegainsControl) {
  TestApp t(TestApp::Data::Sample);
  auto set_up_one_operation = [&] {
    t.app.RANGE_STATE = RANGE_START_STOP;
    t.app.SCAN_ON = 1;
    t.app.SCAN_AFTER = 12345;
    t.app.STATUS_MESSAGE = "Revised 3 Names";
  };
  auto expect_cleared = [&](const char* when) {
    EXPECT_EQ(t.app.RANGE_STATE, RANGE_NONE) << when;
    EXPECT_EQ(t.app.SCAN_ON, 0) << when;
    EXPECT_EQ(t.app.SCAN_AFTER, 0) << when;
    EXPECT_TRUE(t.app.STATUS_MESSAGE.blank()) << when;
  };
  // The state is made dirty before the menu opens and again inside the category list, so stages 0
  // and 2 each prove a separate clearing.
  set_up_one_operation();
  int stage = 0;
  t.term.on_idle = [&](HeadlessTerminal& term) {
    switch (stage++) {
      case 0:  // the menu, first time
        expect_cleared("on opening");
        term.push_key(key::F6);
        break;
      case 1:  // in the category list: as if an operation there set up a range and a scan
        EXPECT_NE(term.dump().find("Categories"), std::string::npos) << term.dump();
        set_up_one_operation();
        term.push_key(key::Esc);
        break;
      case 2:  // the menu again
        expect_cleared("after the category list");
        term.push_keys({key::Esc, 'Y'});
        break;
      default:
        break;
    }
  };
  t.call(MENU);
  // Each idle call advances the count, so 3 means that all three stages ran and that the menu
  // closed on Esc and 'Y' without waiting again.
  EXPECT_EQ(stage, 3);
  EXPECT_EQ(t.app.QUIT_ANSWER, "Y");
}

TEST(Menu, ShowsTodayAndTheHighlightedItemsHelp) {
  TestApp t;
  // These keys are queued before the call, so the highlight has already moved three items when the
  // handler checks the help line.
  t.term.push_keys({key::Right, key::Right, key::Right});
  t.term.on_idle = [](HeadlessTerminal& term) {
    EXPECT_EQ(term.text(25, 58, 11), "DEC 23,2026");
    EXPECT_EQ(term.text(25, 71, 9), "Wednesday");
    EXPECT_EQ(term.text(4, 15, 47), " Choose which names to PRINT/VIEW; Rept Titles ");
    // The search gives npos only if all 15 cells are spaces.
    EXPECT_TRUE(term.text(6, 32, 15).find_first_not_of(' ') == std::string::npos) << "no alarm text";
    term.push_keys({key::ShiftEsc, 'Y'});
  };
  t.call(MENU);
  EXPECT_GE(t.term.beeps(), 1) << "the menu opens with a beep";
}

}  // namespace
}  // namespace rostella
