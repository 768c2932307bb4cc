// The Selection screen through the headless terminal (what it shows, its checks, F6, what it
// writes to SETUP.FIL and when it writes nothing), and the selection description and filter.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "procedures/catalogue.hpp"
#include "support/file_bytes.hpp"
#include "support/test_app.hpp"

namespace rostella {
namespace {

using testing::file_bytes;
using testing::TestApp;

bool on_screen(const HeadlessTerminal& term, std::string_view text) {
  return term.dump().find(text) != std::string::npos;
}

// A TestApp with two categories and SETUP.FIL holding a known selection.
struct SelectionApp : TestApp {
  SelectionApp() {
    for (auto [code, desc] : {std::pair{"GOLF", "Golf partners"}, std::pair{"WORK", "Colleagues"}}) {
      CatRecord c;
      c.CAT_CODE = code;
      c.CAT_DESC = desc;
      EXPECT_TRUE(app.cats_file.add(c));
    }
    SettingsRecord s = default_settings();
    s.SET_CATEGORY = "GOLF";
    s.SET_TITLE = "";
    s.SET_FROM_MONTH = 3;
    s.SET_TO_MONTH = 4;
    s.SET_FROM_YEAR = "";
    EXPECT_TRUE(app.setup_file.write(s));
    stored = s;
  }
  SettingsRecord on_file() {
    SettingsRecord s;
    EXPECT_TRUE(app.setup_file.read(s));
    return s;
  }
  std::filesystem::path setup_path() const { return dir.path() / "SETUP.FIL"; }
  SettingsRecord stored;
};

TEST(SelectionScreen, ShowsWhatIsStoredNotWhatIsInMemory) {
  SelectionApp t;
  t.app.set.SET_TITLE = "Changed elsewhere";
  t.app.set.SET_CATEGORY = "";
  t.call(PARMS, false);
  EXPECT_FALSE(on_screen(t.term, "Changed elsewhere"));
  EXPECT_TRUE(on_screen(t.term, "Golf partners")) << t.term.dump();
  EXPECT_EQ(t.app.set, t.stored);
}

TEST(SelectionScreen, LeavingWithoutSavingWritesNothing) {
  const std::vector<KeyCode> leave_keys[] = {
      {key::ShiftEsc},
      {key::Esc},                        // from the category field back to the first stop
      {key::Enter, key::Esc, key::Esc},  // from the title
  };
  for (const auto& leave : leave_keys) {
    SelectionApp t;
    const std::string before = file_bytes(t.setup_path());
    t.term.push_key(key::Enter);
    t.term.push_text("New title");
    t.term.push_key(key::Up);
    for (KeyCode k : leave) t.term.push_key(k);
    t.app.ACTION = ACTION_CHANGE;
    t.call(PARMS);
    EXPECT_EQ(file_bytes(t.setup_path()), before);
    EXPECT_EQ(t.app.ACTION, ACTION_CHANGE);
  }
}

TEST(SelectionScreen, SavesTheSelectionIncludingAWrappingMonthRange) {
  SelectionApp t;
  t.term.push_text("WORK");  // four characters leave the field by themselves
  t.term.push_text("Christmas cards");
  t.term.push_key(key::Enter);
  t.term.push_text("11");
  t.term.push_text("02");
  t.term.push_text("95");
  t.term.push_key(key::ShiftEnter);
  t.app.ACTION = ACTION_CHANGE;
  t.call(PARMS);
  EXPECT_EQ(t.app.ACTION, ACTION_DONE);
  SettingsRecord want = t.stored;
  want.SET_CATEGORY = "WORK";
  want.SET_TITLE = "Christmas cards";
  want.SET_FROM_MONTH = 11;
  want.SET_TO_MONTH = 2;
  want.SET_FROM_YEAR = "95";
  EXPECT_EQ(t.on_file(), want);
}

TEST(SelectionScreen, BlankCategoryMeansAllNames) {
  SelectionApp t;
  t.term.push_text("    ");
  t.term.push_key(key::ShiftEnter);
  t.call(PARMS);
  EXPECT_TRUE(t.on_file().SET_CATEGORY.blank());

  SelectionApp u;
  u.term.push_text("    ");
  u.call(PARMS, false);
  EXPECT_TRUE(on_screen(u.term, "** All Names **")) << u.term.dump();
}

TEST(SelectionScreen, RefusedValuesCannotBeSaved) {
  const struct {
    const char* name;
    std::vector<KeyCode> keys;  // ending on the refused field
  } cases[] = {
      {"category not on file", {'N', 'O', 'N', 'E'}},
      {"starting month 0", {key::Enter, key::Enter, '0', '0'}},
      {"final month 13", {key::Enter, key::Enter, key::Enter, '1', '3'}},
      {"letters in the year", {key::Enter, key::Enter, key::Enter, key::Enter, 'A', 'B'}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    SelectionApp t;
    const std::string before = file_bytes(t.setup_path());
    for (KeyCode k : c.keys) t.term.push_key(k);
    t.term.push_key(key::ShiftEnter);
    const int beeps = t.term.beeps();
    t.call(PARMS, false);  // still on the refused field
    EXPECT_GT(t.term.beeps(), beeps);
    EXPECT_EQ(file_bytes(t.setup_path()), before);
  }
  SelectionApp t;
  t.term.push_text("NONE");
  t.call(PARMS, false);
  EXPECT_TRUE(on_screen(t.term, "** Invalid Category **")) << t.term.dump();
}

TEST(SelectionScreen, F6PicksACategoryAndEscKeepsTheOldOne) {
  // Esc in the list: the code stays and so does the cursor, so what is typed next is a code.
  SelectionApp t;
  t.term.push_keys({key::F6, key::Esc});
  t.term.push_text("WORK");
  t.term.push_key(key::ShiftEnter);
  t.call(PARMS);
  EXPECT_EQ(t.on_file().SET_CATEGORY, "WORK");
  EXPECT_TRUE(t.on_file().SET_TITLE.blank());

  // A choice: the list opens on the current code (GOLF); Down and Enter pick the next one and
  // the cursor goes on to the title.
  SelectionApp u;
  u.term.push_keys({key::F6, key::Down, key::Enter});
  u.term.push_text("Picked");
  u.term.push_key(key::ShiftEnter);
  u.app.ACTION = ACTION_DELETE;
  u.call(PARMS);
  EXPECT_EQ(u.on_file().SET_CATEGORY, "WORK");
  EXPECT_EQ(u.on_file().SET_TITLE, "Picked");
  EXPECT_EQ(u.app.ACTION, ACTION_DONE);
}

// A write that fails says why in the stop dialog and keeps what was typed on the screen, to
// save again or leave.
TEST(SelectionScreen, WriteErrorGoesToTheStopDialogAndKeepsWhatWasTyped) {
  SelectionApp t;
  t.term.push_key(key::Enter);
  t.term.push_text("New title");
  t.term.push_key(key::ShiftEnter);
  int step = 0;
  bool kept = false;
  t.term.on_idle = [&](HeadlessTerminal& term) {
    if (step == 0 && on_screen(term, "Program Stop  SETUP ")) {
      EXPECT_TRUE(on_screen(term, "Press Esc to quit program, Enter to continue")) << term.dump();
      term.push_key(key::Enter);
      step = 1;
    } else if (step == 1) {
      kept = on_screen(term, "New title");
      term.push_key(key::ShiftEsc);
      step = 2;
    }
  };
  t.app.setup_file.close();
  t.app.ACTION = ACTION_CHANGE;
  t.call(PARMS);
  EXPECT_EQ(step, 2) << t.term.dump();
  EXPECT_TRUE(kept);
  EXPECT_EQ(t.app.ACTION, ACTION_CHANGE);
}

// Two programs on one folder: a save over a record the other has saved since this screen read
// it writes nothing, says so and shows the record as it now is; a save that changed nothing
// writes nothing at all.
TEST(SelectionScreen, ASaveNeverUndoesAnotherProgramsSave) {
  SelectionApp t;
  SetupFile other;
  ASSERT_TRUE(other.open(t.setup_path()));
  t.term.push_key(key::Enter);
  t.term.push_text("Mine");
  bool other_saved = false, said = false;
  t.term.on_idle = [&](HeadlessTerminal& term) {
    if (!other_saved) {  // while this screen is open, the other program saves its category
      SettingsRecord s = t.stored;
      s.SET_CATEGORY = "WORK";
      EXPECT_TRUE(other.write(s));
      other_saved = true;
      term.push_key(key::ShiftEnter);
    } else if (!said && on_screen(term, "Record changed elsewhere")) {
      said = true;
      term.push_key(key::Enter);  // the notice
      term.push_key(key::ShiftEsc);
    }
  };
  t.call(PARMS);
  EXPECT_TRUE(said) << t.term.dump();
  SettingsRecord want = t.stored;
  want.SET_CATEGORY = "WORK";
  EXPECT_EQ(t.on_file(), want);
  EXPECT_EQ(t.app.set, want);  // shown as it now is

  // Opened again and saved without a change: not a byte written, so the other's next save goes
  // through.
  const auto before = std::filesystem::last_write_time(t.setup_path());
  t.term.on_idle = nullptr;
  t.term.push_key(key::ShiftEnter);
  t.call(PARMS);
  EXPECT_EQ(t.app.ACTION, ACTION_DONE);
  EXPECT_EQ(std::filesystem::last_write_time(t.setup_path()), before);
  SettingsRecord again;
  ASSERT_TRUE(other.read(again));
  again.SET_TITLE = "Theirs";
  EXPECT_TRUE(other.write(again));
}

TEST(SelectionDescription, AllNamesTheCategoryOrInvalid) {
  SelectionApp t;
  t.app.set.SET_CATEGORY = "";
  EXPECT_EQ(CAT_LKUP(t.app), "** All Names **");
  t.app.set.SET_CATEGORY = "WORK";
  EXPECT_EQ(CAT_LKUP(t.app), "Colleagues");
  EXPECT_EQ(t.app.cat.CAT_CODE, "WORK");
  t.app.set.SET_CATEGORY = "GONE";
  EXPECT_EQ(CAT_LKUP(t.app), "** Invalid Category **");
  EXPECT_EQ(t.app.cat.CAT_DESC, "** Invalid Category **");
}

TEST(SelectionFilter, WorksOnTheNameInTheBuffer) {
  SelectionApp t;
  t.app.set.SET_CATEGORY = "GOLF";
  t.app.nam.NAM_CATS[7] = "GOLF";
  EXPECT_TRUE(INCL_CAT(t.app));
  t.app.nam.NAM_CATS[7] = "WORK";
  EXPECT_FALSE(INCL_CAT(t.app));
  t.app.set.SET_CATEGORY = "";
  EXPECT_TRUE(INCL_CAT(t.app));
}

}  // namespace
}  // namespace rostella
