// The name form through the headless terminal: its checks and messages, F4 skips, F6 and F7,
// adding in a loop with and without re-use, cancelling, the delete check and what it writes.
#include <gtest/gtest.h>

#include <vector>

#include "names_support.hpp"
#include "procedures/catalogue.hpp"

namespace rostella {
namespace {

using testing::add_category;
using testing::add_name;
using testing::clip;
using testing::ListRows;
using testing::stages;
using testing::TestApp;

// Types each text into the next field, ending each with Enter.
void type_fields(HeadlessTerminal& term, std::initializer_list<std::string_view> fields) {
  // An empty text types nothing, so its Enter just moves on. The fields run title, first, last,
  // company, two address lines, city, state, zip, country, then five telephone fields; the first
  // category cell is therefore the sixteenth.
  for (std::string_view f : fields) {
    term.push_text(f);
    term.push_key(key::Enter);
  }
}

std::string message_line(const HeadlessTerminal& term) {
  std::string s = clip(term.text(3, 26, 30));
  // Drops the blanks in front of the message. On a blank line find_first_not_of gives npos, and
  // substr would throw on that; s.size() gives an empty string instead.
  return s.substr(s.find_first_not_of(' ') == std::string::npos ? s.size() : s.find_first_not_of(' '));
}

std::vector<NameRecord> names_on_file(App& app) {
  std::vector<NameRecord> out;
  NameRecord r;
  // The walk is by name key, so the indexes the tests use follow name order and not the order of
  // adding. It also moves the app's file position.
  app.names_file.set_before_first(NameKey::Name);
  while (app.names_file.next(r)) out.push_back(r);
  return out;
}

TEST(NameForm, EachCheckRefusesWithItsMessage) {
  // The last text of each case is the one whose Enter is refused. Liechtenstein is too much only
  // because name, company, both address lines and city are filled; the next test has it pass
  // beside a last name alone. ZZZZ lands in the first category cell while no category exists.
  struct Case {
    std::vector<std::string_view> fields;  // from the title on, each ended with Enter
    std::string_view message;
  } cases[] = {
      {{"Dr", "", ""}, "Need LAST if TITLE or FIRST"},
      {{"", "Ann", ""}, "Need LAST if TITLE or FIRST"},
      {{"", "", " Smith"}, "Leading spaces not allowed"},
      {{"", "", "Smith", " Acme"}, "Leading spaces not allowed"},
      {{"", "", "", ""}, "NAME or COMPANY required"},
      {{"Mr", "John", "Smith", "Smith & Sons", "12 High Street", "Suite 4", "Springfield", "IL", "62701",
        "Liechtenstein"},
       "Too many address lines"},
      {{"", "", "Smith", "", "", "", "", "", "", "", "", "", "", "", "", "ZZZZ"}, "Category not on file"},
  };
  for (const auto& c : cases) {
    TestApp t;
    t.app.ACTION = ACTION_ADD;
    for (std::string_view f : c.fields) {
      t.term.push_text(f);
      t.term.push_key(key::Enter);
    }
    t.call(UPDT_NME, false);
    EXPECT_EQ(message_line(t.term), c.message) << c.fields.size() << " fields";
    EXPECT_GE(t.term.beeps(), 1);
    // A refused form writes nothing, and ACTION keeps its value; it becomes ACTION_DONE once a
    // save has gone through.
    EXPECT_EQ(t.app.names_file.count(), 0);
    EXPECT_EQ(t.app.ACTION, ACTION_ADD);
  }
}

TEST(NameForm, ACountryThatFitsAndARepeatedCategoryPass) {
  TestApp t;
  add_category(t.app, "VIP", "Very important");
  t.app.ACTION = ACTION_ADD;
  type_fields(t.term,
              {"", "", "Smith", "", "", "", "", "", "", "Liechtenstein", "", "", "", "", "", "VIP", ""});
  // Seventeen fields are behind it, so this VIP goes into the third category cell; the first holds
  // VIP already and the second is empty. The same code twice is accepted.
  t.term.push_text("VIP");
  // Shift-Enter saves from any field, and adding then goes on with a new form. Shift-Esc is needed
  // to leave that one, and does not undo the save.
  t.term.push_keys({key::ShiftEnter, key::ShiftEsc});
  t.call(UPDT_NME);
  EXPECT_EQ(t.app.ACTION, ACTION_DONE);
  const auto on_file = names_on_file(t.app);
  ASSERT_EQ(on_file.size(), 1u);
  EXPECT_EQ(on_file[0].NAM_COUNTRY.clipped(), "Liechtenstein");
  EXPECT_EQ(on_file[0].NAM_CATS[0].clipped(), "VIP");
  EXPECT_EQ(on_file[0].NAM_CATS[2].clipped(), "VIP");
}

TEST(NameForm, ShiftEnterStopsAtTheFirstFailingLaterField) {
  TestApp t;
  t.app.ACTION = ACTION_ADD;
  t.term.push_text("Dr");
  // Pressed on the title, Shift-Enter checks the fields further on as well. The empty first name
  // passes and the last name fails, so the cursor ends on the last name, at row 7, column 53.
  t.term.push_key(key::ShiftEnter);
  t.call(UPDT_NME, false);
  EXPECT_EQ(message_line(t.term), "Need LAST if TITLE or FIRST");
  EXPECT_EQ(t.term.cursor().row, 7);
  EXPECT_EQ(t.term.cursor().col, 53);
  EXPECT_EQ(t.app.names_file.count(), 0);
}

TEST(NameForm, ShiftEscBeforeAnySaveLeavesActionAndFileAlone) {
  TestApp t;
  t.app.ACTION = ACTION_ADD;
  t.term.push_text("Mr");
  t.term.push_key(key::Enter);
  t.term.push_text("John");
  t.term.push_key(key::ShiftEsc);
  t.call(UPDT_NME);
  // ACTION_ADD left unchanged tells the caller that no name was added. After at least one save,
  // the same key leaves ACTION_DONE.
  EXPECT_EQ(t.app.ACTION, ACTION_ADD);
  EXPECT_EQ(t.app.names_file.count(), 0);
}

TEST(NameForm, AFailedAddKeepsWhatWasTypedAndIsNotCounted) {
  TestApp t;
  t.app.ACTION = ACTION_ADD;
  t.app.names_file.close();  // every add now fails
  type_fields(t.term, {"", "Ann", "Zeller"});
  t.term.push_key(key::ShiftEnter);
  // Set inside a stage and checked after the call, so a form that never shows the dialog fails the
  // test.
  bool dialog = false;
  stages(t.term, {[&](HeadlessTerminal& term) {
                    dialog = term.dump().find("Program Stop") != std::string::npos;
                    term.push_key(key::Enter);  // go on
                  },
                  [&](HeadlessTerminal& term) {
                    EXPECT_EQ(clip(term.text(7, 53, 19)), "Zeller") << term.dump();
                    // The place where the form counts its adds, as in "# Added: 3"; it stays blank
                    // when the first add fails.
                    EXPECT_EQ(clip(term.text(2, 3, 15)), "") << "nothing was added";
                    term.push_key(key::ShiftEsc);
                  }});
  t.call(UPDT_NME);
  EXPECT_TRUE(dialog);
  EXPECT_EQ(t.app.ACTION, ACTION_ADD) << "the caller sees the form as cancelled";
}

TEST(NameForm, AChangeWhoseWriteFailsKeepsTheFormToTryAgain) {
  TestApp t;
  const std::int32_t recno = add_name(t.app, {.first = "Ann", .last = "Zeller"});
  // Taken while the file is open, because the last stage needs the path to open it again.
  const std::filesystem::path file = t.app.names_file.path();
  // The form changes the record held in app.nam, so it has to be read before the call.
  ASSERT_TRUE(t.app.names_file.get(recno, t.app.nam));
  t.app.ACTION = ACTION_CHANGE;
  t.term.push_key(key::Enter);  // on to the first name
  // Typing goes in at the start of the field and pushes the old text along: "Jo" before "Ann"
  // gives "JoAnn".
  t.term.push_text("Jo");
  bool dialog = false;
  stages(t.term, {[&](HeadlessTerminal& term) {
                    // Closed once the form is up, so that it is the save that fails and not the
                    // opening of the form.
                    t.app.names_file.close();  // the write fails
                    term.push_key(key::ShiftEnter);
                  },
                  [&](HeadlessTerminal& term) {
                    dialog = term.dump().find("Program Stop") != std::string::npos;
                    term.push_key(key::Enter);  // go on
                  },
                  [&](HeadlessTerminal& term) {
                    EXPECT_EQ(clip(term.text(6, 53, 20)), "JoAnn") << term.dump();
                    EXPECT_EQ(clip(term.text(7, 53, 19)), "Zeller");
                    EXPECT_EQ(t.app.ACTION, ACTION_CHANGE);
                    ASSERT_TRUE(t.app.names_file.open(file));  // the cause is gone
                    // Nothing is typed again: the second Shift-Enter saves the "JoAnn" that the
                    // form kept through the failure.
                    term.push_key(key::ShiftEnter);
                  }});
  t.call(UPDT_NME);
  EXPECT_TRUE(dialog);
  EXPECT_EQ(t.app.ACTION, ACTION_DONE);
  const auto on_file = names_on_file(t.app);
  ASSERT_EQ(on_file.size(), 1u);
  EXPECT_EQ(on_file[0].NAM_FIRST.clipped(), "JoAnn");
  EXPECT_EQ(on_file[0].NAM_LAST.clipped(), "Zeller");
}

// Two programs on one folder: while this form is open on a name, another program changes or
// deletes it. The save must then write nothing, say so, and show the name as it now is.
TEST(NameForm, ASaveOverAnotherProgramsChangeOrDeleteIsRefused) {
  struct Case {
    const char* name;
    std::int16_t action;
    bool other_deletes;
    const char* message;
    const char* shown;    // the first name on the form after the refusal
    const char* stored;   // the first name on file after the refusal ("": none)
    const char* finally;  // the first name on file at the end ("": none)
    std::int16_t action_after;
  };
  // In the first case the form holds Ann and the other program stores Bea. "Jo" makes JoAnn, whose
  // save is refused; the form then shows Bea, and "Jo" typed again gives JoBea, which is saved.
  // Where the other program deleted the name, no second try is made and ACTION stays as the caller
  // set it.
  const Case cases[] = {
      // Shown as it now is: the change is made again and goes through.
      {"change over a change", ACTION_CHANGE, false, "Record changed elsewhere", "Bea", "Bea", "JoBea",
       ACTION_DONE},
      // Nothing to show: what was typed stays, and the form is left.
      {"change over a delete", ACTION_CHANGE, true, "Record deleted elsewhere", "JoAnn", "", "",
       ACTION_CHANGE},
      // The name as it now is waits for Enter again, which deletes it.
      {"delete over a change", ACTION_DELETE, false, "Record changed elsewhere", "Bea", "Bea", "",
       ACTION_DONE},
      {"delete over a delete", ACTION_DELETE, true, "Record deleted elsewhere", "Ann", "", "", ACTION_DELETE},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    TestApp t;
    const std::int32_t recno = add_name(t.app, {.first = "Ann", .last = "Zeller"});
    NamesFile other;  // the other program
    ASSERT_TRUE(other.open(t.app.names_file.path())) << other.error_text();
    // Read before the other program writes, so the form works from a record that is out of date by
    // the time it saves.
    ASSERT_TRUE(t.app.names_file.get(recno, t.app.nam));
    t.app.ACTION = c.action;
    // "?" marks a second stage that never ran. An empty text would not do, since it is the
    // expected value when the name has been deleted.
    std::string message, shown, stored = "?";
    stages(t.term, {[&](HeadlessTerminal& term) {
                      NameRecord r;
                      // This read also places the other connection on the record: remove() takes
                      // no argument and deletes the record the file stands on.
                      ASSERT_TRUE(other.get(recno, r));
                      r.NAM_FIRST = "Bea";
                      ASSERT_TRUE(c.other_deletes ? other.remove() : other.put(r)) << other.error_text();
                      if (c.action == ACTION_CHANGE) {
                        term.push_key(key::Enter);  // on to the first name
                        term.push_text("Jo");
                        term.push_key(key::ShiftEnter);
                      } else {
                        term.push_key(key::Enter);  // at the delete confirmation
                      }
                    },
                    [&](HeadlessTerminal& term) {
                      message = message_line(term);
                      shown = clip(term.text(6, 53, 20));
                      NameRecord r;
                      // Read through the other connection, which shows what is really stored and
                      // leaves the app's own file position alone.
                      stored = other.get(recno, r) ? r.NAM_FIRST.clipped() : "";
                      if (c.other_deletes) {
                        term.push_key(key::ShiftEsc);
                      } else if (c.action == ACTION_CHANGE) {
                        // After the refusal the cursor is on the first name again, so this goes in
                        // front of "Bea".
                        term.push_text("Jo");
                        term.push_key(key::ShiftEnter);
                      } else {
                        term.push_key(key::Enter);
                      }
                    }});
    t.call(UPDT_NME);
    EXPECT_EQ(message, c.message);
    EXPECT_EQ(shown, c.shown);
    EXPECT_EQ(stored, c.stored) << "the other program's record stays as it wrote it";
    const auto on_file = names_on_file(t.app);
    EXPECT_EQ(on_file.empty() ? std::string() : on_file[0].NAM_FIRST.clipped(), c.finally);
    EXPECT_EQ(t.app.ACTION, c.action_after);
  }
}

// Aaron and Zimmer enclose the three new names, so Brown, Clark and Dodd are at indexes 1 to 3 in
// name order, with the older names at 0 and 4.
TEST(NameForm, ThreeAddsWithReuseKeepTheFirstsAddressAndLandTheListOnTheThird) {
  TestApp t;
  add_category(t.app, "VIP", "Very important");
  add_name(t.app, {.last = "Aaron"});
  add_name(t.app, {.last = "Zimmer"});
  t.app.set.SET_REUSE_DATA = "Y";
  t.app.NAME_LIST_MODE = NAME_LIST_ALL;
  ListRows rows{t.term};
  std::string counter;
  std::vector<std::string> list_after;

  t.term.push_key(key::Ins);
  // Fifteen fields, from the title to the last telephone, bring the cursor to the first category
  // cell, where VIP is typed.
  type_fields(t.term, {"Mr", "Bob", "Brown", "Acme", "1 Main St", "", "Springfield", "IL", "62701", "",
                       "555-1234", "", "", "", ""});
  t.term.push_text("VIP");
  t.term.push_key(key::ShiftEnter);
  // For the second name just title, first and last are typed; company, address and category have
  // to come from the first.
  type_fields(t.term, {"Ms", "Cathy"});
  t.term.push_text("Clark");
  t.term.push_key(key::ShiftEnter);
  // Title and first name are passed over empty here and must be stored blank, which shows that
  // "Ms" and "Cathy" are not carried over.
  type_fields(t.term, {"", ""});
  t.term.push_text("Dodd");
  t.term.push_key(key::ShiftEnter);
  stages(t.term, {
                     [&](HeadlessTerminal& term) {
                       counter = clip(term.text(2, 3, 15));
                       term.push_key(key::ShiftEsc);
                     },
                     [&](HeadlessTerminal& term) {
                       list_after = rows.col1s(3);
                       term.push_key(key::Esc);
                     },
                 });
  t.call(SHOW_NME);

  EXPECT_EQ(counter, "# Added: 3");
  // The list comes back with the last added name on its top line. Aaron, Brown and Clark lie
  // before it, and the third line is empty because Zimmer is the last name.
  EXPECT_EQ(list_after, (std::vector<std::string>{"Dodd", "Zimmer", ""}));
  const auto on_file = names_on_file(t.app);
  ASSERT_EQ(on_file.size(), 5u);
  for (std::size_t i = 1; i <= 3; ++i) {
    SCOPED_TRACE(on_file[i].NAM_LAST.clipped());
    EXPECT_EQ(on_file[i].NAM_COMPANY.clipped(), "Acme");
    EXPECT_EQ(on_file[i].NAM_ADDR1.clipped(), "1 Main St");
    EXPECT_EQ(on_file[i].NAM_CITY.clipped(), "Springfield");
    EXPECT_EQ(on_file[i].NAM_ZIP.clipped(), "62701");
    EXPECT_EQ(on_file[i].NAM_CATS[0].clipped(), "VIP");
    EXPECT_EQ(on_file[i].NAM_CHANGED, t.app.today());
  }
  EXPECT_EQ(on_file[1].NAM_WORK.clipped(), "555-1234");
  EXPECT_TRUE(on_file[2].NAM_WORK.blank());  // the telephones are not re-used
  EXPECT_EQ(on_file[2].NAM_TITLE.clipped(), "Ms");
  EXPECT_TRUE(on_file[3].NAM_TITLE.blank());
  EXPECT_TRUE(on_file[3].NAM_FIRST.blank());
}

// A name without a company is stored with its last name copied into NAM_COMPANY and NAM_NOCOMP set
// to 1. If re-use took that copy for typed text, Ford would be stored with the company "Evans" and
// the flag at 0.
TEST(NameForm, ReuseDoesNotCarryTheCopiesMadeForTheKeys) {
  TestApp t;
  t.app.set.SET_REUSE_DATA = "Y";
  t.app.ACTION = ACTION_ADD;
  type_fields(t.term, {"", ""});
  t.term.push_text("Evans");
  t.term.push_key(key::ShiftEnter);
  type_fields(t.term, {"", ""});
  t.term.push_text("Ford");
  t.term.push_key(key::ShiftEnter);
  t.term.push_key(key::ShiftEsc);
  t.call(UPDT_NME);
  EXPECT_EQ(t.app.ACTION, ACTION_DONE);
  // The third form, left empty and cancelled, does not replace the last saved name in app.nam.
  EXPECT_EQ(t.app.nam.NAM_LAST.clipped(), "Ford");  // the last added name's keys are handed back
  const auto on_file = names_on_file(t.app);
  ASSERT_EQ(on_file.size(), 2u);
  EXPECT_EQ(on_file[1].NAM_LAST.clipped(), "Ford");
  EXPECT_EQ(on_file[1].NAM_COMPANY.clipped(), "Ford");
  EXPECT_EQ(on_file[1].NAM_NOCOMP, 1);
}

TEST(NameForm, WithoutReuseEveryFieldStartsBlank) {
  TestApp t;
  add_category(t.app, "VIP", "Very important");
  t.app.set.SET_REUSE_DATA = "N";
  t.app.ACTION = ACTION_ADD;
  type_fields(t.term, {"", "", "Evans", "Acme", "1 Main St", "", "", "", "", "", "", "", "", "", ""});
  t.term.push_text("VIP");
  t.term.push_key(key::ShiftEnter);
  type_fields(t.term, {"", ""});
  t.term.push_text("Ford");
  t.term.push_key(key::ShiftEnter);
  t.term.push_key(key::ShiftEsc);
  t.call(UPDT_NME);
  const auto on_file = names_on_file(t.app);
  ASSERT_EQ(on_file.size(), 2u);
  // The flag is what proves that "Acme" was not carried over: NAM_COMPANY itself is not blank in a
  // name without a company, as it holds the copy of the last name.
  EXPECT_EQ(on_file[1].NAM_NOCOMP, 1);
  EXPECT_TRUE(on_file[1].NAM_ADDR1.blank());
  EXPECT_TRUE(on_file[1].NAM_CATS[0].blank());
}

TEST(NameForm, F4SkipsToTheNextGroupOfFields) {
  TestApp t;
  add_category(t.app, "VIP", "Very important");
  t.app.ACTION = ACTION_ADD;
  // From here each F4 jumps to the start of the next group, and the text already typed in the
  // field it leaves is kept, as "Paris" and "555" show.
  t.term.push_key(key::F4);       // title -> company
  type_fields(t.term, {"Acme"});  // company -> address 1
  t.term.push_text("1 Main St");
  t.term.push_key(key::F4);  // address 1 -> city
  t.term.push_text("Paris");
  t.term.push_key(key::F4);         // city -> country
  type_fields(t.term, {"France"});  // country -> work phone
  t.term.push_text("555");
  t.term.push_key(key::F4);  // work -> home
  t.term.push_key(key::F4);  // home -> first category cell
  t.term.push_text("VIP");
  t.term.push_key(key::F4);  // category -> save
  t.term.push_key(key::ShiftEsc);
  t.call(UPDT_NME);
  const auto on_file = names_on_file(t.app);
  ASSERT_EQ(on_file.size(), 1u);
  const NameRecord& r = on_file[0];
  EXPECT_EQ(r.NAM_COMPANY.clipped(), "Acme");
  // Only a company was typed, so the last name is a copy of it, and this flag says so.
  EXPECT_EQ(r.NAM_NOLAST, 1);
  EXPECT_EQ(r.NAM_ADDR1.clipped(), "1 Main St");
  EXPECT_EQ(r.NAM_CITY.clipped(), "Paris");
  EXPECT_EQ(r.NAM_COUNTRY.clipped(), "France");
  EXPECT_EQ(r.NAM_WORK.clipped(), "555");
  EXPECT_EQ(r.NAM_CATS[0].clipped(), "VIP");
}

TEST(NameForm, F7ShowsTheAddressBlockAndSalutationOfWhatIsTyped) {
  TestApp t;
  t.app.ACTION = ACTION_ADD;
  // Two first names under one title: the address block takes the first of them, "Mr John Smith",
  // and the salutation uses title and last name, "Mr Smith:".
  type_fields(t.term, {"Mr", "John and Mary", "Smith", "", "12 High Street", "", "Springfield", "IL"});
  t.term.push_text("62701");
  // Pressed with the zip typed but not ended by Enter; the window must show 62701 all the same.
  t.term.push_key(key::F7);
  std::string window;
  std::string after;
  stages(t.term, {
                     [&](HeadlessTerminal& term) {
                       window = term.dump();
                       // Any key closes the window. The next stage checks that the form is back
                       // without it.
                       term.push_key('x');
                     },
                     [&](HeadlessTerminal& term) {
                       after = term.dump();
                       term.push_key(key::ShiftEsc);
                     },
                 });
  t.call(UPDT_NME);
  for (std::string_view s :
       {"Label or Envelope format:", "Mr John Smith", "12 High Street", "Springfield, IL  62701",
        "Mail Merge Salutation:", "Mr Smith:", "Press any key to continue"})
    EXPECT_NE(window.find(s), std::string::npos) << s << "\n" << window;
  EXPECT_EQ(after.find("Label or Envelope format:"), std::string::npos);
  EXPECT_EQ(t.app.names_file.count(), 0);
}

TEST(NameForm, F6PicksACategoryAndEscKeepsTheOldCode) {
  TestApp t;
  add_category(t.app, "AAA", "First");
  add_category(t.app, "BBB", "Second");
  t.app.ACTION = ACTION_ADD;
  // Fifteen empty or filled fields put the cursor on the first category cell, where F6 opens the
  // category list.
  type_fields(t.term, {"", "", "Smith", "", "", "", "", "", "", "", "", "", "", "", ""});
  t.term.push_key(key::F6);
  stages(t.term, {
                     [](HeadlessTerminal& term) {
                       // Down goes from AAA to BBB and Enter takes it into the cell. The form then
                       // moves on by itself, so the next text goes into the second cell.
                       term.push_keys({key::Down, key::Enter});
                     },
                     // Back on the form, on the second cell: F6 and Esc leave it as it was.
                     [](HeadlessTerminal& term) {
                       term.push_text("AAA");
                       term.push_key(key::F6);
                     },
                     [](HeadlessTerminal& term) { term.push_key(key::Esc); },
                     [](HeadlessTerminal& term) {
                       term.push_keys({key::ShiftEnter, key::ShiftEsc});
                     },
                 });
  t.call(UPDT_NME);
  const auto on_file = names_on_file(t.app);
  ASSERT_EQ(on_file.size(), 1u);
  EXPECT_EQ(on_file[0].NAM_CATS[0].clipped(), "BBB");
  EXPECT_EQ(on_file[0].NAM_CATS[1].clipped(), "AAA");
}

TEST(NameForm, PasteIsCutAtTheFieldAndUnmappableKeysBeep) {
  TestApp t;
  t.app.ACTION = ACTION_ADD;
  int beeps_after_paste = -1;
  // The title holds 12 characters, so "Professor Emeritus" is stored as "Professor Em". The six
  // lost characters give a single beep between them, not one each.
  t.term.push_paste("Professor Emeritus");  // cut at the field: one beep for the paste
  stages(t.term, {[&](HeadlessTerminal& term) {
           beeps_after_paste = term.beeps();
           term.push_key(key::Enter);
           term.push_text("Ren\x82");  // code page 437 e-acute
           // A key with no character in the code page adds nothing to the field and gives the
           // second beep. The accented letter before it is stored as the byte that was typed.
           term.push_key(key::Unmappable);
           term.push_key(key::Enter);
           term.push_text("Dupont");
           term.push_keys({key::ShiftEnter, key::ShiftEsc});
         }});
  t.call(UPDT_NME);
  EXPECT_EQ(beeps_after_paste, 1);
  EXPECT_EQ(t.term.beeps(), 2);
  const auto on_file = names_on_file(t.app);
  ASSERT_EQ(on_file.size(), 1u);
  EXPECT_EQ(on_file[0].NAM_TITLE.view(), "Professor Em");
  EXPECT_EQ(on_file[0].NAM_FIRST.clipped(), "Ren\x82");
}

TEST(NameForm, ChangeFromTheListSetsLastChangedAndLandsOnTheName) {
  TestApp t;
  for (const char* last : {"Adams", "Baker", "Cole", "Dunn"}) add_name(t.app, {.last = last});
  t.app.NAME_LIST_MODE = NAME_LIST_ALL;
  ListRows rows{t.term};
  std::vector<std::string> list_after;
  // Two Downs reach Cole, Enter opens the form and Shift-Enter saves it with nothing altered. Even
  // such a save sets the last-changed date.
  t.term.push_keys({key::Down, key::Down, key::Enter, key::ShiftEnter});
  stages(t.term, {[&](HeadlessTerminal& term) {
           list_after = rows.col1s(3);
           term.push_key(key::Esc);
         }});
  t.call(SHOW_NME);
  EXPECT_EQ(list_after, (std::vector<std::string>{"Cole", "Dunn", ""}));
  const auto on_file = names_on_file(t.app);
  ASSERT_EQ(on_file.size(), 4u);
  EXPECT_EQ(on_file[2].NAM_CHANGED, t.app.today());
  // Baker was passed on the way down and never opened, so the date is still the 0 it was added
  // with.
  EXPECT_EQ(on_file[1].NAM_CHANGED, 0);
}

TEST(NameForm, DeleteIsRefusedWhileANoteIsTiedToTheName) {
  TestApp t;
  const std::int32_t adams = add_name(t.app, {.last = "Adams"});
  add_name(t.app, {.last = "Baker"});
  add_name(t.app, {.last = "Cole"});
  DateRecord note;
  // The note is tied by record number, and that tie alone blocks the delete; Baker and Cole have
  // none.
  note.DAT_NAMEPTR = adams;
  note.DAT_KIND = "N";
  note.DAT_MONTH = "12";
  note.DAT_DAY = "01";
  note.DAT_YEAR = "26";
  note.DAT_LINE1 = "Call back";
  ASSERT_TRUE(t.app.dates_file.add(note));
  t.app.NAME_LIST_MODE = NAME_LIST_ALL;
  ListRows rows{t.term};
  std::string header, confirmation;
  std::vector<std::string> list_after;
  t.term.push_key(key::Del);
  stages(t.term, {
                     [&](HeadlessTerminal& term) {
                       // The refusal appears in the heading of the list: no delete form opens for
                       // Adams, so the next keys go straight to the list.
                       header = clip(term.text(2, 18, 30));
                       // Baker has nothing tied to it: Del, then Enter on the confirmation.
                       term.push_keys({key::Down, key::Del});
                     },
                     [&](HeadlessTerminal& term) { term.push_key('x'); },
                     [&](HeadlessTerminal& term) {
                       confirmation = message_line(term);  // after the first key
                       term.push_key(key::Enter);
                     },
                     [&](HeadlessTerminal& term) {
                       list_after = rows.col1s(3);
                       term.push_key(key::Esc);
                     },
                 });
  t.call(SHOW_NME);
  EXPECT_EQ(header, "Must delete DATES/NOTES first");
  EXPECT_EQ(confirmation, "Press Enter to Delete");
  EXPECT_EQ(list_after, (std::vector<std::string>{"Adams", "Cole", ""}));
  const auto on_file = names_on_file(t.app);
  ASSERT_EQ(on_file.size(), 2u);
  EXPECT_EQ(on_file[0].NAM_LAST.clipped(), "Adams");
  EXPECT_EQ(on_file[1].NAM_LAST.clipped(), "Cole");
  EXPECT_GE(t.term.beeps(), 2);  // the refusal, and 'x' on the confirmation
}

}  // namespace
}  // namespace rostella
