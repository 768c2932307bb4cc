// The add/change/delete protocol: message line, action texts, checks, Shift-Enter, leaving.
#include "screen/update_protocol.hpp"

#include <gtest/gtest.h>

#include "demo_screen.hpp"

namespace rostella::test {
namespace {

// A small form: first stop, three entries, save stop, delete confirmation.
struct SmallForm : FormHandler {
  Text<10> a, b, c;
  Window win;
  Form form;
  int first, fa, fb, fc, save_stop, del;
  int saves = 0;
  std::vector<int> checked;
  std::string fail_b;  // the message field b fails with (empty: b passes)
  SaveResult on_save = SaveResult::Close;

  explicit SmallForm(Screen& s)
      : win(s, {.rows = 10, .cols = 51, .attr = 0x17, .frame = Frame::Double}), form(win, "UP_CATS") {
    form.set_entry_attr(0x70);
    first = form.stop();
    fa = form.entry(5, 18, a);
    fb = form.entry(6, 18, b);
    fc = form.entry(7, 18, c, Entry().required());
    save_stop = form.stop();
    del = form.confirm_stop();
  }
  FormLayout layout() const {
    return {.first_stop = first,
            .save_stop = save_stop,
            .delete_stop = del,
            .message_row = 3,
            .message_col = 11,
            .up_goes_back = true};
  }

  Check check(int field, KeyCode) override {
    checked.push_back(field);
    if (field == fb && !fail_b.empty()) return Check::fail(fail_b);
    return Check::pass();
  }
  SaveResult save() override {
    ++saves;
    return on_save;
  }
};

struct DriverTest : ::testing::Test {
  Rig rig;
  HeadlessTerminal& term = rig.term;
  SmallForm form{rig.screen};
  std::int16_t ACTION = ACTION_ADD;
  Text<30> MESSAGE;
  FormEnd edit() { return update_record(form.form, form.layout(), form, ACTION, MESSAGE); }
  // The message line as the last frame showed it (window row 3, column 11, 30 wide).
  std::string message_line() const { return term.text(form.win.top() + 2, form.win.left() + 10, 30); }
};

TEST_F(DriverTest, ShiftEnterOnTheFirstFieldStopsAtTheFirstFailingLaterCheck) {
  form.fail_b = "NAME or COMPANY required";
  term.push_text("x");
  term.push_key(key::ShiftEnter);
  std::string shown;
  term.on_idle = [&](HeadlessTerminal& t) {
    shown = t.text(form.win.top() + 2, form.win.left() + 10, 30);
    t.on_idle = nullptr;
    t.push_key(key::ShiftEsc);
  };
  EXPECT_EQ(edit(), FormEnd::Cancelled);
  EXPECT_EQ(form.checked, (std::vector<int>{form.fa, form.fb}));  // c's check never ran
  EXPECT_EQ(form.saves, 0);
  EXPECT_EQ(shown, "   NAME or COMPANY required   ");
  EXPECT_EQ(form.form.last_completed(), form.fb);  // the cursor went back to b
  EXPECT_EQ(ACTION, ACTION_ADD);                   // cancelled: ACTION as it was
  EXPECT_EQ(term.beeps(), 1);
}

TEST_F(DriverTest, ShiftEnterWithEveryCheckPassingSaves) {
  term.push_text("x");
  term.push_key(key::Enter);
  term.push_text("y");
  term.push_key(key::ShiftEnter);
  form.c = "z";  // the required field holds a value
  EXPECT_EQ(edit(), FormEnd::Saved);
  EXPECT_EQ(form.checked, (std::vector<int>{form.fa, form.fb, form.fc}));
  EXPECT_EQ(form.saves, 1);
  EXPECT_EQ(ACTION, ACTION_DONE);
  EXPECT_EQ(form.b, "y");
}

TEST_F(DriverTest, ShiftEnterRefusesABlankRequiredField) {
  term.push_key(key::ShiftEnter);
  term.on_idle = [&](HeadlessTerminal& t) {
    t.on_idle = nullptr;
    t.push_key(key::ShiftEsc);
  };
  edit();
  EXPECT_EQ(form.saves, 0);
  EXPECT_EQ(form.form.current(), form.fc);
}

TEST_F(DriverTest, ActionTextAfterEachWaitAndEscAtTheFirstStopLeaves) {
  ACTION = ACTION_CHANGE;
  MESSAGE = "from the caller";
  int waits = 0;
  term.on_idle = [&](HeadlessTerminal& t) {
    if (waits++ == 0) {
      // The first wait shows the caller's text; the action text, centred, follows the first key.
      EXPECT_EQ(message_line(), "       from the caller        ");
      t.push_key(key::Enter);  // on to b
      return;
    }
    EXPECT_EQ(message_line(), "    Record will be Changed    ");
    t.on_idle = nullptr;
    t.push_keys({key::Esc, key::Esc});  // back to a, back to the first stop
  };
  EXPECT_EQ(edit(), FormEnd::Cancelled);
  EXPECT_EQ(ACTION, ACTION_CHANGE);
  EXPECT_EQ(form.saves, 0);
}

TEST_F(DriverTest, CompletingTheLastFieldReachesTheSaveStop) {
  form.c = "z";
  term.push_keys({key::Enter, key::Enter, key::Enter});
  EXPECT_EQ(edit(), FormEnd::Saved);
  EXPECT_EQ(form.saves, 1);
}

TEST_F(DriverTest, DeleteModeGoesStraightToTheConfirmationWhereOnlyEnterDeletes) {
  ACTION = ACTION_DELETE;
  // Up too: the field before the confirmation is the save stop, which would delete unasked.
  term.push_keys({'n', key::Esc, key::Up});
  term.on_idle = [&](HeadlessTerminal& t) {
    EXPECT_EQ(form.saves, 0);
    EXPECT_EQ(message_line(), "    Press Enter to Delete     ");
    t.on_idle = nullptr;
    t.push_key(key::Enter);
  };
  EXPECT_EQ(edit(), FormEnd::Saved);
  EXPECT_EQ(form.checked, std::vector<int>{});  // no field was edited
  EXPECT_EQ(term.beeps(), 3);                   // 'n', Esc and Up beep
  EXPECT_EQ(form.saves, 1);
  EXPECT_EQ(ACTION, ACTION_DONE);
}

TEST_F(DriverTest, ShiftEscLeavesTheDeleteConfirmation) {
  ACTION = ACTION_DELETE;
  term.push_key(key::ShiftEsc);
  EXPECT_EQ(edit(), FormEnd::Cancelled);
  EXPECT_EQ(form.saves, 0);
  EXPECT_EQ(ACTION, ACTION_DELETE);
}

TEST_F(DriverTest, UpGoesBackOneFieldKeepingWhatWasTyped) {
  form.c = "z";
  term.push_key(key::Enter);  // a
  term.push_text("bb");
  term.push_key(key::Up);  // back to a, b keeps "bb"
  term.push_key(key::Up);  // on the first field: stays
  term.push_keys({key::Enter, key::Enter, key::Enter});
  EXPECT_EQ(edit(), FormEnd::Saved);
  EXPECT_EQ(form.b, "bb");
  EXPECT_EQ(form.checked, (std::vector<int>{form.fa, form.fa, form.fb, form.fc}));  // no check on Up
}

TEST_F(DriverTest, AFormThatStaysOpenAfterSavingGoesOn) {
  form.on_save = SaveResult::Stay;
  form.c = "z";
  term.push_keys({key::ShiftEnter});
  term.on_idle = [&](HeadlessTerminal& t) {
    t.on_idle = nullptr;
    t.push_key(key::ShiftEsc);
  };
  EXPECT_EQ(edit(), FormEnd::Cancelled);
  EXPECT_EQ(form.saves, 1);
  EXPECT_EQ(ACTION, ACTION_ADD);
}

// Shift-Enter checks every repetition of a repeated entry; the failing one is edited next.
TEST(DriverRepeatedTest, ShiftEnterChecksEachRepetitionAndReturnsToTheFailingOne) {
  Rig rig;
  struct Cats : FormHandler {
    std::array<Text<4>, 3> cats{Text<4>("OK"), Text<4>("BAD"), Text<4>("BAD")};
    int index = 1;
    Window win;
    Form form;
    int first, f_cats, save_stop;
    std::vector<int> seen;  // the index each check saw
    explicit Cats(Screen& s) : win(s, {.rows = 10, .cols = 40, .attr = 0x17}), form(win) {
      first = form.stop();
      f_cats = form.repeated(5, 3, 7, cats, index);
      save_stop = form.stop();
    }
    Check check(int, KeyCode) override {
      seen.push_back(index);
      return cats[static_cast<std::size_t>(index - 1)] == "BAD" ? Check::fail("Category not on file")
                                                                : Check::pass();
    }
    SaveResult save() override { return SaveResult::Close; }
  } c(rig.screen);
  std::int16_t ACTION = ACTION_CHANGE;
  Text<30> MESSAGE;
  rig.term.push_key(key::ShiftEnter);  // on the first cell
  rig.term.on_idle = [&](HeadlessTerminal& t) {
    t.on_idle = nullptr;
    EXPECT_EQ(c.index, 2);  // the cursor is back on the second cell
    EXPECT_EQ(t.cursor().col, c.win.left() + 2 + 7);
    t.push_keys({key::Home, key::Del, key::Del, key::Del});  // blank it: passes
    t.push_key(key::ShiftEnter);
    t.on_idle = [&](HeadlessTerminal& t2) {
      t2.on_idle = nullptr;
      EXPECT_EQ(c.index, 3);
      t2.push_key(key::ShiftEsc);
    };
  };
  EXPECT_EQ(update_record(c.form, {.first_stop = c.first, .save_stop = c.save_stop}, c, ACTION, MESSAGE),
            FormEnd::Cancelled);
  EXPECT_EQ(c.seen, (std::vector<int>{1, 2, 2, 3}));
  EXPECT_EQ(MESSAGE, "Category not on file");
}

TEST(CentredTest, CentresInThirtyAndCuts) {
  EXPECT_EQ(centred("Record will be Added", 30), "     Record will be Added     ");
  EXPECT_EQ(centred("", 4), "    ");
  EXPECT_EQ(centred("abcdef", 4), "abcd");
  EXPECT_EQ(action_text(3), "Press Enter to Delete");
  EXPECT_EQ(action_text(0), "");
}

}  // namespace
}  // namespace rostella::test
