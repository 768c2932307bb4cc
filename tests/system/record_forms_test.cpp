// The name, category and date forms alike: the action text ("Record will be Added", "Record
// will be Changed", "Press Enter to Delete") shows once the user has pressed a first key, not
// as the form opens; until then the message line shows what the caller left in MESSAGE.
#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

#include "dates_support.hpp"
#include "names_support.hpp"
#include "procedures/catalogue.hpp"
#include "support/test_app.hpp"

namespace rostella {
namespace {

using testing::TestApp;

struct FormKind {
  const char* name;
  // Puts a record into the form's buffer: a stored one to change or delete, or a cleared one.
  std::function<void(App&, bool stored)> prepare;
  std::function<void(App&)> run;
  std::vector<KeyCode> first_key_of_an_add;  // a first field completed that passes its check
};

const std::vector<FormKind>& kinds() {
  static const std::vector<FormKind> all = {
      {"name form",
       [](App& app, bool stored) {
         app.nam = NameRecord{};
         if (!stored) return;
         ASSERT_TRUE(app.names_file.get(testing::add_name(app, {.first = "Ann", .last = "Lee"}), app.nam));
       },
       [](App& app) { UPDT_NME(app); },
       {key::Enter}},
      {"category form",
       [](App& app, bool stored) {
         app.cat = CatRecord{};
         if (!stored) return;
         testing::add_category(app, "GOLF", "Golfers");
         ASSERT_TRUE(app.cats_file.get(app.cats_file.record_number(), app.cat));
       },
       [](App& app) { UPDT_CAT(app); },
       {'N', 'E', 'W', key::Enter}},
      {"date form",
       [](App& app, bool stored) {
         app.dat = DateRecord{};
         if (!stored) return;
         ASSERT_TRUE(app.dates_file.get(testing::add_date(app, {"0505", "80", "Birthday"}), app.dat));
       },
       [](App& app) { UPDT_DTE(app); },
       {'0', '5'}},
  };
  return all;
}

bool on_screen(const HeadlessTerminal& term, std::string_view text) {
  return term.dump().find(text) != std::string::npos;
}

TEST(RecordForms, TheActionTextFollowsTheFirstKey) {
  struct Mode {
    std::int16_t action;
    const char* text;
  };
  for (const FormKind& kind : kinds()) {
    for (const Mode mode :
         {Mode{ACTION_ADD, "Record will be Added"}, Mode{ACTION_CHANGE, "Record will be Changed"},
          Mode{ACTION_DELETE, "Press Enter to Delete"}}) {
      SCOPED_TRACE(std::string(kind.name) + ": " + mode.text);
      TestApp t;
      kind.prepare(t.app, mode.action != ACTION_ADD);
      t.app.ACTION = mode.action;
      t.app.MESSAGE = "From the caller";
      // Change: Enter on the first field; delete: a key that only beeps at the confirmation.
      std::vector<KeyCode> first = mode.action == ACTION_ADD      ? kind.first_key_of_an_add
                                   : mode.action == ACTION_CHANGE ? std::vector<KeyCode>{key::Enter}
                                                                  : std::vector<KeyCode>{'x'};
      int stage = 0;
      bool opened_with_caller_text = false, opened_with_action_text = true, action_text_after = false;
      t.term.on_idle = [&](HeadlessTerminal& term) {
        if (stage++ == 0) {
          opened_with_caller_text = on_screen(term, "From the caller");
          opened_with_action_text = on_screen(term, mode.text);
          for (KeyCode k : first) term.push_key(k);
        } else if (stage == 2) {
          action_text_after = on_screen(term, mode.text);
          term.push_key(key::ShiftEsc);
        }
      };
      t.call(kind.run);
      EXPECT_TRUE(opened_with_caller_text) << t.term.dump();
      EXPECT_FALSE(opened_with_action_text);
      EXPECT_TRUE(action_text_after) << t.term.dump();
      EXPECT_EQ(t.app.ACTION, mode.action);  // left with Shift-Esc: nothing saved
    }
  }
}

}  // namespace
}  // namespace rostella
