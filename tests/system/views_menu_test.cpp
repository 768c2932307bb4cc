// The Views window: its rows, the selection re-read from SETUP.FIL each time it is shown, F9,
// the items' letters and the screens they open, and the result message it leaves on show.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "dates_support.hpp"
#include "procedures/catalogue.hpp"
#include "screen/update_protocol.hpp"
#include "support/test_app.hpp"
#include "system/colours.hpp"

namespace rostella {
namespace {

using testing::find_on_screen;
using testing::TestApp;

// The window stands at screen row 7, column 24: window row r, column c is screen row r + 6,
// column c + 23.
constexpr int kTop = 6, kLeft = 23;
std::string at(const HeadlessTerminal& term, int row, int col, int len) {
  return term.text(row + kTop, col + kLeft, len);
}

void add_category(App& app, const char* code, const char* desc) {
  app.cat.CAT_CODE = code;
  app.cat.CAT_DESC = desc;
  ASSERT_TRUE(app.cats_file.add(app.cat));
}

void store_selection(App& app, const char* code) {
  SettingsRecord s = app.set;
  s.SET_CATEGORY = code;
  ASSERT_TRUE(app.setup_file.write(s));
}

TEST(ViewsMenu, ShowsTheSelectionTheItemsAndTheKeys) {
  TestApp t;
  t.app.STATUS_MESSAGE = "No names found";
  t.call(VEW_MENU, false);
  const HeadlessTerminal& s = t.term;
  EXPECT_EQ(at(s, 1, 5, 5), "Views") << s.dump();
  EXPECT_EQ(at(s, 2, 3, 30), "        No names found        ");
  EXPECT_EQ(at(s, 3, 11, 14), "Category:     ");
  EXPECT_EQ(at(s, 4, 3, 30), "       ** All Names **        ");
  EXPECT_EQ(at(s, 5, 5, 26), "(change with F9 Selection)");
  EXPECT_EQ(s.attr(5 + kTop, 18 + kLeft), kHighlightAttr);
  EXPECT_EQ(at(s, 7, 9, 18), "\xDA" + std::string(16, '\xC4') + "\xBF");
  const std::vector<std::string> items = {"Names", "Dates", "Calendar", "nOtes", "Analyze", "Scan names"};
  for (int i = 0; i < 6; ++i) {
    EXPECT_EQ(at(s, 8 + i, 9, 1), "\xB3");
    EXPECT_EQ(at(s, 8 + i, 13, static_cast<int>(items[i].size())), items[i]) << s.dump();
    EXPECT_EQ(at(s, 8 + i, 26, 1), "\xB3");
  }
  EXPECT_EQ(at(s, 14, 9, 18), "\xC0" + std::string(16, '\xC4') + "\xD9");
  EXPECT_EQ(at(s, 16, 4, 7), "F1 Help");
  EXPECT_EQ(at(s, 16, 22, 8), "Esc Quit");
}

// The selection comes from SETUP.FIL each time the window is shown: after F9, and after an item
// while another program changed the file.
TEST(ViewsMenu, F9AndAChangedSettingsFileShowTheNewSelection) {
  TestApp t;
  add_category(t.app, "GOLF", "Golf partners");
  int stage = 0;
  int beeps = 0;
  t.term.on_idle = [&](HeadlessTerminal& term) {
    switch (stage++) {
      case 0:
        term.push_key(key::F9);
        term.push_text("GOLF");
        term.push_key(key::ShiftEnter);
        break;
      case 1:
        EXPECT_EQ(at(term, 3, 21, 4), "GOLF") << term.dump();
        EXPECT_EQ(at(term, 4, 3, 30), "        Golf partners         ");
        store_selection(t.app, "NONE");
        beeps = term.beeps();
        term.push_key('a');  // Analyze with no names: its message, and the window again
        break;
      case 2:
        EXPECT_EQ(term.beeps(), beeps);
        EXPECT_EQ(at(term, 2, 3, 30), centred("No names to analyse", 30));
        EXPECT_EQ(at(term, 3, 21, 4), "NONE") << term.dump();
        EXPECT_EQ(at(term, 4, 3, 30), "    ** Invalid Category **    ");
        term.push_key(key::Esc);
        break;
      default:
        break;
    }
  };
  t.call(VEW_MENU);
  EXPECT_EQ(stage, 3);
}

// Each item by its letter (either case) or by the highlight and Enter reaches its screen; leaving
// that screen comes back to the window, on the same item.
TEST(ViewsMenu, TheItemsOpenTheirScreens) {
  const struct {
    std::vector<KeyCode> keys;
    const char* seen;  // a text of the screen the item opens
    std::uint8_t name_mode, date_mode;
  } cases[] = {
      {{'n'}, "F4 Notes", NAME_LIST_SELECTED, 0},
      {{'D'}, "Dates for: ** All Names **", NAME_LIST_ALL, DATE_VIEW_SELECTED_DATES},
      {{'c'}, "Sun Mon Tue Wed Thu Fri Sat", NAME_LIST_ALL, 0},
      {{'O'}, "Notes for: ** All Names **", NAME_LIST_ALL, DATE_VIEW_SELECTED_NOTES},
      {{'a'}, "Analyze Names by Category", NAME_LIST_ALL, 0},
      {{key::Down, key::Down, key::Enter}, "Sun Mon Tue Wed Thu Fri Sat", NAME_LIST_ALL, 0},
      {{key::Down, key::F9, key::ShiftEsc, key::Enter},
       "Dates for:",
       NAME_LIST_ALL,
       DATE_VIEW_SELECTED_DATES},
  };
  for (const auto& c : cases) {
    TestApp t(TestApp::Data::Sample);
    t.app.NAME_LIST_MODE = NAME_LIST_ALL;
    t.app.DATE_VIEW_MODE = 0;
    for (KeyCode k : c.keys) t.term.push_key(k);
    int stage = 0;
    t.term.on_idle = [&](HeadlessTerminal& term) {
      switch (stage++) {
        case 0:
          EXPECT_TRUE(find_on_screen(term, c.seen)) << c.seen << "\n" << term.dump();
          EXPECT_EQ(t.app.NAME_LIST_MODE, c.name_mode);
          EXPECT_EQ(t.app.DATE_VIEW_MODE, c.date_mode);
          term.push_key(key::ShiftEsc);
          break;
        case 1:  // the window again; Enter runs the same item again
          EXPECT_FALSE(find_on_screen(term, c.seen)) << c.seen << "\n" << term.dump();
          EXPECT_EQ(at(term, 1, 5, 5), "Views");
          term.push_key(key::Enter);
          break;
        case 2:
          EXPECT_TRUE(find_on_screen(term, c.seen)) << c.seen << "\n" << term.dump();
          term.push_keys({key::ShiftEsc, key::ShiftEsc});
          break;
        default:
          break;
      }
    };
    t.call(VEW_MENU);
    EXPECT_EQ(stage, 3) << c.seen;
  }
}

}  // namespace
}  // namespace rostella
