// The selection as the filtered name list applies it: only the names carrying the selection
// category are listed, and a new selection made with F9 rebuilds the list.
#include <gtest/gtest.h>

#include "procedures/catalogue.hpp"
#include "support/test_app.hpp"

namespace rostella {
namespace {

using testing::TestApp;

bool on_screen(const HeadlessTerminal& term, std::string_view text) {
  return term.dump().find(text) != std::string::npos;
}

TEST(SelectionFilteredList, ShowsOnlySelectedNamesAndFollowsANewSelection) {
  TestApp t;
  App& app = t.app;
  for (auto [code, desc] : {std::pair{"GOLF", "Golf partners"}, std::pair{"WORK", "Colleagues"}}) {
    app.cat.CAT_CODE = code;
    app.cat.CAT_DESC = desc;
    ASSERT_TRUE(app.cats_file.add(app.cat));
  }
  const struct {
    const char* last;
    int slot;
    const char* code;
  } names[] = {{"Smith", 7, "GOLF"}, {"Jones", 0, "WORK"}, {"Brown", 0, ""}};
  for (const auto& n : names) {
    NamesFile::clear(app.nam);
    app.nam.NAM_LAST = n.last;
    app.nam.NAM_FIRST = "Pat";
    app.nam.NAM_CATS[static_cast<std::size_t>(n.slot)] = n.code;
    FIX_KEYS(app);
    ASSERT_TRUE(app.names_file.add(app.nam));
  }
  SettingsRecord s = app.set;
  s.SET_CATEGORY = "GOLF";
  ASSERT_TRUE(app.setup_file.write(s));
  app.set = s;

  app.NAME_LIST_MODE = NAME_LIST_SELECTED;
  int stage = 0;
  t.term.on_idle = [&](HeadlessTerminal& term) {
    switch (stage++) {
      case 0:  // the list in the selection GOLF
        EXPECT_TRUE(on_screen(term, "Smith")) << term.dump();
        EXPECT_FALSE(on_screen(term, "Jones"));
        EXPECT_FALSE(on_screen(term, "Brown"));
        term.push_key(key::F9);
        term.push_text("WORK");
        term.push_key(key::ShiftEnter);
        break;
      case 1:  // back in the list after the Selection screen saved WORK
        EXPECT_TRUE(on_screen(term, "Jones")) << term.dump();
        EXPECT_FALSE(on_screen(term, "Smith"));
        EXPECT_FALSE(on_screen(term, "Brown"));
        term.push_key(key::ShiftEsc);
        break;
      default:
        break;
    }
  };
  t.call(SHOW_NME);
  EXPECT_EQ(stage, 2);
  SettingsRecord stored;
  ASSERT_TRUE(app.setup_file.read(stored));
  EXPECT_EQ(stored.SET_CATEGORY, "WORK");
}

}  // namespace
}  // namespace rostella
