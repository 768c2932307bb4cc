// The element table and accept(): field order, moving between fields, the editing of entries.
#include <gtest/gtest.h>

#include <stdexcept>
#include <vector>

#include "data/day_serial.hpp"
#include "demo_screen.hpp"

namespace rostella::test {
namespace {

struct FormTest : ::testing::Test {
  Rig rig;
  DemoScreen demo{rig.screen};
  Form& f = demo.form;
  HeadlessTerminal& term = rig.term;

  Accepted next() { return f.accept(); }
};

TEST_F(FormTest, FieldsAreNumberedInDeclarationOrder) {
  EXPECT_EQ(demo.first, 1);
  EXPECT_EQ(demo.f_name, 2);
  EXPECT_EQ(demo.f_cats, 7);  // a repeated entry is one field
  EXPECT_EQ(demo.f_note, 8);
  EXPECT_EQ(demo.f_menu, 9);
  EXPECT_EQ(demo.f_list, 10);
  EXPECT_EQ(demo.del, 12);
  EXPECT_EQ(f.field_kind(demo.del), FieldKind::ConfirmStop);
}

// A form that names its fields by constants has each checked as it is declared.
TEST(FormNumbers, AFieldDeclaredOutOfItsNamedPlaceIsRefused) {
  Rig rig;
  Window win(rig.screen, {.rows = 5, .cols = 20});
  Text<4> a, b;
  Form f(win, "NUMBERS");
  EXPECT_EQ(f.numbered(1).stop(), 1);
  EXPECT_EQ(f.entry(2, 2, a), 2);  // no number named: any
  EXPECT_EQ(f.numbered(3).entry(3, 2, b), 3);
  // Two constants swapped, or a field left out: the declaration is not the one named.
  EXPECT_THROW(f.numbered(5).stop(), std::logic_error);
  EXPECT_EQ(f.numbered(5).confirm_stop(), 5);  // the refusal named nothing for the next field
}

TEST_F(FormTest, EnterWalksTheFieldsInOrderAndStopsCompleteAtOnce) {
  // The first stop completes without a key; then each Enter completes one field.
  Accepted a = next();
  EXPECT_EQ(a.field, 1);
  EXPECT_EQ(a.key, 0);
  term.push_text("Ann");
  term.push_key(key::Enter);
  a = next();
  EXPECT_EQ(a.field, demo.f_name);
  EXPECT_EQ(a.key, key::Enter);
  EXPECT_EQ(demo.name, "Ann");  // a completed field has written its variable
  term.push_key(key::Enter);
  EXPECT_EQ(next().field, demo.f_state);
  term.push_key(key::Enter);
  EXPECT_EQ(next().field, demo.f_code);
  // Static texts and the display field were drawn when the form opened.
  EXPECT_EQ(term.text(2, 3, 21), "Demo of every element");
  EXPECT_EQ(term.attr(2, 60), 0x1E);
  EXPECT_EQ(term.text(4, 40, 1), "|");
  EXPECT_EQ(term.text(5, 40, 1), "|");
  EXPECT_EQ(term.attr(4, 10), 0x70);
}

TEST_F(FormTest, EscGoesBackToTheFirstStopWithoutReportingTheFieldsItPasses) {
  next();  // first stop
  term.push_text("Bob");
  term.push_key(key::Enter);
  next();               // name
  term.push_text("x");  // typed in state, then Esc twice
  term.push_keys({key::Esc, key::Esc});
  const Accepted a = next();
  EXPECT_EQ(a.field, demo.first);
  EXPECT_EQ(a.key, key::Esc);
  EXPECT_EQ(demo.state, "X");  // Esc keeps what was typed
}

TEST_F(FormTest, AutomaticExitUpperCaseAndOverwrite) {
  demo.state = "abc";
  f.open();
  f.select(demo.f_state);
  term.push_text("ny");  // overwrite: "NYc"; not full yet
  term.push_key(key::End);
  term.push_text("z");  // the last position typed: completes by itself
  const Accepted a = next();
  EXPECT_EQ(a.field, demo.f_state);
  EXPECT_EQ(demo.state, "NYZ");
  EXPECT_EQ(f.current(), demo.f_code);  // an automatic exit goes on like Enter
}

// A count shown as 1 that the first digit types over (the copies window): 3 is 3, not 31; a
// cursor or deleting key first edits the value as it stands.
TEST(FormReplaceOnType, TheFirstCharacterTypedReplacesTheShownValue) {
  const struct {
    const char* what;
    std::vector<KeyCode> keys;
    const char* paste;
    std::int16_t value;
  } cases[] = {
      {"3", {'3', key::Enter}, nullptr, 3},
      {"12", {'1', '2', key::Enter}, nullptr, 12},
      {"Enter alone", {key::Enter}, nullptr, 1},
      {"Del, then 3", {key::Del, '3', key::Enter}, nullptr, 3},
      {"Right, then 2", {key::Right, '2', key::Enter}, nullptr, 12},
      {"End, then 5", {key::End, '5', key::Enter}, nullptr, 15},
      {"Backspace, then 3", {key::Backspace, '3', key::Enter}, nullptr, 31},
      {"a paste of 7", {key::Enter}, "7", 7},
      {"three digits leave the field", {'2', '5', '0'}, nullptr, 250},
  };
  for (const auto& c : cases) {
    Rig rig;
    std::int16_t copies = 1;
    Window w(rig.screen, {.rows = 6, .cols = 28});
    Form f(w);
    f.entry(4, 22, Binding::number(copies, 3), Entry().insert().auto_exit().replace_on_type());
    f.open();
    if (c.paste) rig.term.push_paste(c.paste);
    for (KeyCode k : c.keys) rig.term.push_key(k);
    f.accept();
    EXPECT_EQ(copies, c.value) << c.what;
  }
}

TEST_F(FormTest, InsertModeAndTheEditingKeys) {
  demo.name = "Smth";
  f.open();
  f.select(demo.f_name);
  // Insert (the default): Right twice, type "i" -> "Smith"; Home, Del -> "mith"; Ins toggles to
  // overwrite: "K" over "m" -> "Kith"; Ctrl-Right to the end of the word, Backspace -> "Kit".
  term.push_keys({key::Right, key::Right});
  term.push_text("i");
  term.push_keys({key::Home, key::Del, key::Ins});
  term.push_text("K");
  term.push_keys({key::Home, key::CtrlRight, key::Backspace, key::Enter});
  next();
  EXPECT_EQ(demo.name, "Kit");
}

TEST_F(FormTest, InsertIntoAFullFieldIsRefusedWithABeep) {
  demo.code = "ABCD";
  f.open();
  f.select(demo.f_code);
  term.push_text("x");
  term.push_key(key::Enter);
  next();
  EXPECT_EQ(demo.code, "ABCD");
  EXPECT_EQ(term.beeps(), 1);
}

TEST_F(FormTest, ARequiredFieldRefusesBlankOnEnterButEscLeaves) {
  f.open();
  f.select(demo.f_name);
  term.push_key(key::Enter);  // refused: beep, the wait goes on
  term.push_text("Z");
  term.push_key(key::Enter);
  const Accepted a = next();
  EXPECT_EQ(a.field, demo.f_name);
  EXPECT_EQ(term.beeps(), 1);
  EXPECT_EQ(demo.name, "Z");
}

TEST_F(FormTest, PasteIsCutAtTheFieldWidthAndUpperCased) {
  f.open();
  f.select(demo.f_code);
  term.push_paste("abcdefgh");
  term.push_key(key::Enter);
  next();
  EXPECT_EQ(demo.code, "ABCD");

  f.select(demo.f_name);  // a field of one line takes a line break as a blank
  term.push_paste("1 Main\nSt");
  term.push_key(key::Enter);
  next();
  EXPECT_EQ(demo.name, "1 Main St");
}

TEST_F(FormTest, APasteOfSeveralLinesFillsTheLinesOfATextBlock) {
  demo.note[1] = "kept";
  f.open();
  f.select(demo.f_note);
  term.push_keys({key::Down, key::End});
  term.push_paste(" it\nsecond\nthird");  // from the cursor on; a line with no room is dropped
  term.push_keys({key::PgDn, key::Enter});
  EXPECT_EQ(next().field, demo.f_note);
  EXPECT_EQ(demo.note[0], "");
  EXPECT_EQ(demo.note[1], "kept it");
  EXPECT_EQ(demo.note[2], "second");
  EXPECT_EQ(term.beeps(), 1);
}

TEST_F(FormTest, TakenKeysCompleteTheFieldAndTheCursorStays) {
  f.open();
  f.select(demo.f_code);
  f.take_keys({key::F6, key::ShiftEnter});
  term.push_text("q");
  term.push_key(key::F6);
  const Accepted a = next();
  EXPECT_EQ(a.field, demo.f_code);
  EXPECT_EQ(a.key, key::F6);
  EXPECT_EQ(demo.code, "Q");
  EXPECT_EQ(f.current(), demo.f_code);
  f.clear_keys();
  EXPECT_FALSE(f.taken(key::F6));
}

TEST_F(FormTest, AKeyWithoutACodeOfItsOwnIsTypedAsItsCharacter) {
  // Alt with a punctuation key arrives as the character itself.
  f.open();
  f.select(demo.f_name);
  term.push_keys({'#', key::Unmappable, key::Enter});
  next();
  EXPECT_EQ(demo.name, "#");
  EXPECT_EQ(term.beeps(), 1);  // the unmappable key beeped and was not stored
}

TEST_F(FormTest, NumbersAndDates) {
  f.open();
  f.select(demo.f_month);
  rig.screen.present();
  EXPECT_EQ(term.text(7, 10, 2), " 7");
  term.push_text("12");  // overwrite from the left, full: automatic exit
  next();
  EXPECT_EQ(demo.month, 12);
  // The date picture skips its slashes; an impossible date is refused with a beep.
  term.push_text("023126");
  term.push_key(key::Enter);
  term.push_keys({key::Home});
  term.push_text("0228");
  term.push_key(key::Enter);
  const Accepted a = next();
  EXPECT_EQ(a.field, demo.f_when);
  EXPECT_EQ(term.beeps(), 1);
  EXPECT_EQ(demo.when, day_serial(2026, 2, 28));
  rig.screen.present();
  EXPECT_EQ(term.text(8, 10, 8), "02/28/26");
  EXPECT_EQ(term.text(7, 10, 2), "12");
}

TEST_F(FormTest, RepeatedEntryReportsEachRepetitionWithItsIndex) {
  f.open();
  f.select(demo.f_cats);
  demo.cat_index = 1;
  term.push_text("ab");
  term.push_key(key::Enter);
  Accepted a = next();
  EXPECT_EQ(a.field, demo.f_cats);
  EXPECT_EQ(a.item, 1);
  EXPECT_EQ(demo.cat_index, 1);  // the procedure still sees the cell it checks
  EXPECT_EQ(demo.cats[0], "AB");
  term.push_text("cd");
  term.push_key(key::Enter);
  a = next();
  EXPECT_EQ(a.item, 2);
  EXPECT_EQ(term.text(9, 17, 4), "CD  ");  // seven columns on
  // A procedure that refuses the cell selects the field again: the same cell is edited.
  f.select(demo.f_cats);
  term.push_key(key::Home);
  term.push_text("x");
  term.push_key(key::Enter);
  a = next();
  EXPECT_EQ(a.item, 2);
  EXPECT_EQ(demo.cats[1], "XCD");
  // The next accept moves on to the third cell; Esc there goes back one repetition.
  term.push_keys({key::Esc, key::End});
  term.push_text("!");
  term.push_key(key::Enter);
  a = next();
  EXPECT_EQ(a.item, 2);
  EXPECT_EQ(demo.cats[1], "XCD!");
}

TEST_F(FormTest, TextBlockEditing) {
  demo.note[0] = "first line";
  f.open();
  f.select(demo.f_note);
  // End, Enter splits nothing at the end: a new line below; type; Up, Home, Ctrl-Y deletes line 1.
  term.push_key(key::End);
  term.push_key(key::Enter);
  term.push_text("second");
  term.push_keys({key::Up, key::Home, key::ctrl('Y'), key::PgDn, key::Enter});
  const Accepted a = next();
  EXPECT_EQ(a.field, demo.f_note);
  EXPECT_EQ(demo.note[0], "second");
  EXPECT_TRUE(demo.note[1].blank());
  EXPECT_EQ(term.text(11, 10, 6), "second");
}

TEST_F(FormTest, TextBlockDelAtTheEndAndBackspaceAtTheStartJoinLines) {
  demo.note[0] = "ab";
  demo.note[1] = "cd";
  demo.note[2] = "x";
  f.open();
  f.select(demo.f_note);
  term.push_keys({key::End, key::Del});                    // "abcd", "x" moves up
  term.push_keys({key::Down, key::Home, key::Backspace});  // "abcdx"
  term.push_keys({key::PgDn, key::Enter});
  EXPECT_EQ(next().field, demo.f_note);
  EXPECT_EQ(demo.note[0], "abcdx");
  EXPECT_TRUE(demo.note[1].blank());
  EXPECT_TRUE(demo.note[2].blank());
  EXPECT_EQ(term.beeps(), 0);
}

TEST_F(FormTest, ATakenUpMovesInsideATextBlockAndLeavesOnlyFromItsFirstLine) {
  f.open();
  f.select(demo.f_note);
  f.take_key(key::Up);
  term.push_keys({key::Down, key::Down, key::Up});  // line 3, back to line 2: still in the block
  term.push_text("b");
  term.push_keys({key::Up, key::Up});  // line 1, then Up there ends the wait
  const Accepted a = next();
  EXPECT_EQ(a.field, demo.f_note);
  EXPECT_EQ(a.key, key::Up);
  EXPECT_EQ(demo.note[1], "b");
}

TEST_F(FormTest, EscFromTheNextFieldArrivesOnATextBlocksLastLine) {
  f.open();
  f.select(demo.f_menu);
  term.push_key(key::Esc);
  term.push_text("z");
  term.push_key(key::Enter);  // Enter on the last line completes the block
  const Accepted a = next();
  EXPECT_EQ(a.field, demo.f_note);
  EXPECT_EQ(demo.note[2], "z");
  EXPECT_TRUE(demo.note[0].blank());
}

TEST_F(FormTest, MenuMovesWithArrowsShowsHelpLinesAndReportsTheItem) {
  f.open();
  f.select(demo.f_menu);
  term.push_keys({key::Right});
  term.on_idle = [&](HeadlessTerminal& t) {
    // While the second item is highlighted its help line shows and it carries the bar.
    EXPECT_EQ(t.text(16, 5, 14), "the second    ");
    EXPECT_EQ(t.attr(15, 12), 0x70);
    EXPECT_EQ(t.attr(15, 5), 0x17);
    t.on_idle = nullptr;
    t.push_key(key::Enter);
  };
  Accepted a = next();
  EXPECT_EQ(a.field, demo.f_menu);
  EXPECT_EQ(a.item, 2);
  // Right on the last item wraps; a selection letter chooses and completes.
  f.select(demo.f_menu);
  term.push_text("o");
  a = next();
  EXPECT_EQ(a.item, 1);
  EXPECT_EQ(a.key, key::Enter);
}

TEST_F(FormTest, EraseClearsScreenAndVariables) {
  demo.name = "Keep";
  demo.code = "GONE";
  demo.month = 3;
  f.open();
  f.erase(demo.f_state, demo.f_month);
  EXPECT_EQ(demo.name, "Keep");
  EXPECT_TRUE(demo.code.blank());
  EXPECT_EQ(demo.month, 0);
  rig.screen.present();
  EXPECT_EQ(term.text(4, 10, 4), "Keep");
  EXPECT_EQ(term.text(6, 10, 4), "    ");
}

}  // namespace
}  // namespace rostella::test

namespace rostella::test {
namespace {

// A small form of its own: what a number field's type holds, required pictures, a stop in the middle.
TEST(FormPictures, NumbersOutsideTheirTypeAndBlankRequiredPicturesAreRefused) {
  Rig rig;
  Window w(rig.screen, {.rows = 10, .cols = 40, .attr = 0x17});
  Form f(w);
  std::uint8_t month = 5;
  std::int16_t big = 0;
  std::int32_t when = 0;
  const int first = f.stop();
  const int fm = f.entry(2, 2, Binding::number(month, 3));
  const int fb = f.entry(3, 2, Binding::number(big, 3), Entry().required());
  const int fw = f.entry(4, 2, Binding::date(when), Entry().required());
  EXPECT_EQ(f.accept().field, first);

  // 300 and -1 do not fit a byte: refused with a beep, the field stays and keeps its value.
  const struct {
    const char* typed;
    int beeps;
  } bytes[] = {{"300", 1}, {"-1", 2}};
  for (const auto& c : bytes) {
    rig.term.push_keys({key::Home, key::Del, key::Del, key::Del});
    rig.term.push_text(c.typed);
    rig.term.push_key(key::Enter);
    rig.term.push_keys({key::Home, key::Del, key::Del, key::Del});
    rig.term.push_text("255");
    rig.term.push_key(key::Enter);
    const Accepted a = f.accept();
    EXPECT_EQ(a.field, fm) << c.typed;
    EXPECT_EQ(rig.term.beeps(), c.beeps) << c.typed;
    EXPECT_EQ(month, 255) << c.typed;
    f.select(fm);
  }

  // A required number refuses 0 (blank), a required date refuses "  /  /  ".
  f.select(fb);
  rig.term.push_key(key::Enter);
  rig.term.push_keys({key::Home, key::Del, key::Del, key::Del});
  rig.term.push_text("7");
  rig.term.push_key(key::Enter);
  EXPECT_EQ(f.accept().field, fb);
  EXPECT_EQ(rig.term.beeps(), 3);
  EXPECT_EQ(big, 7);
  rig.term.push_key(key::Enter);
  rig.term.push_text("122326");
  rig.term.push_key(key::Enter);
  EXPECT_EQ(f.accept().field, fw);
  EXPECT_EQ(rig.term.beeps(), 4);
  EXPECT_NE(when, 0);
}

TEST(FormPictures, ARefusedAutomaticExitLeavesTheCursorOnTheField) {
  Rig rig;
  Window w(rig.screen, {.rows = 10, .cols = 40, .attr = 0x17});
  Form f(w);
  std::uint8_t month = 0;
  f.stop();
  const int fm = f.entry(2, 2, Binding::number(month, 2), Entry().overwrite().auto_exit());
  EXPECT_EQ(f.accept().key, 0);
  // "-5" fills the field but a byte cannot hold it: beep; Del and typing go on inside the field.
  rig.term.push_text("-5");
  rig.term.push_keys({key::Del, key::Home});
  rig.term.push_text("11");
  const Accepted a = f.accept();
  EXPECT_EQ(a.field, fm);
  EXPECT_EQ(rig.term.beeps(), 1);
  EXPECT_EQ(month, 11);
}

TEST(FormStops, EscThroughAStopInTheMiddleGoesOnBackwards) {
  Rig rig;
  Window w(rig.screen, {.rows = 10, .cols = 40, .attr = 0x17});
  Form f(w);
  Text<5> a, b;
  const int first = f.stop();
  const int fa = f.entry(2, 2, a);
  const int middle = f.stop();
  const int fb = f.entry(3, 2, b);
  EXPECT_EQ(f.accept().field, first);
  rig.term.push_keys({key::Enter});
  EXPECT_EQ(f.accept().field, fa);
  EXPECT_EQ(f.accept().field, middle);  // reached forwards
  rig.term.push_key(key::Esc);          // from b back over the middle stop
  const Accepted back = f.accept();
  EXPECT_EQ(back.field, middle);
  EXPECT_EQ(back.key, key::Esc);
  rig.term.push_text("x");
  rig.term.push_key(key::Enter);
  const Accepted again = f.accept();  // the next accept edits a, not the stop once more
  EXPECT_EQ(again.field, fa);
  EXPECT_EQ(a, "x");
  (void)fb;
}

TEST(VerticalMenuTest, UpDownWrapAndSelectionLetters) {
  Rig rig;
  Window w(rig.screen, {.rows = 17, .cols = 34, .attr = 0x17, .frame = Frame::Double});
  Form f(w, "VW_MENU");
  const int m = f.menu({.items = {{3, 3, " Names by category ", "first", 'N'},
                                  {4, 3, " Dates ", "second", 'D'},
                                  {5, 3, " Scan names ", "third", 'S'}},
                        .help_row = 15,
                        .help_col = 3,
                        .vertical = true});
  rig.term.push_keys({key::Up, key::Enter});  // Up on the first item wraps to the last
  EXPECT_EQ(f.accept().item, 3);
  rig.term.push_keys({key::Down, key::Right, key::Enter});  // Right does nothing in a column
  EXPECT_EQ(f.accept().item, 1);
  rig.term.push_key('d');
  const Accepted a = f.accept();
  EXPECT_EQ(a.field, m);
  EXPECT_EQ(a.item, 2);
  rig.screen.present();
  EXPECT_EQ(rig.term.text(w.top() + 14, w.left() + 2, 6), "second");
}

// A box of menu items: its corners and sides where given, the title in the top border after one
// line character and the border filled up to the corner; without a title, the line unbroken.
TEST(FormBoxes, AFrameBoxWithAndWithoutItsTitle) {
  Rig rig;
  Window w(rig.screen, {.attr = 0x07, .row = 1, .col = 1});
  Form f(w);
  f.frame_box(2, 3, 5, 12, "Ab");
  f.frame_box(7, 3, 9, 6);
  f.open();
  auto row = [&](int r, int from, int to) {
    std::string s;
    for (int c = from; c <= to; ++c) s += static_cast<char>(rig.screen.cells().at(r, c).ch);
    return s;
  };
  const std::string h(1, box::kSingleH), v(1, box::kSingleV);
  EXPECT_EQ(row(2, 3, 12), std::string(1, box::kSingleTL) + h + " Ab " + h + h + h + box::kSingleTR);
  for (int r : {3, 4}) {
    EXPECT_EQ(row(r, 3, 3), v);
    EXPECT_EQ(row(r, 12, 12), v);
  }
  EXPECT_EQ(row(5, 3, 12), std::string(1, box::kSingleBL) + std::string(8, box::kSingleH) + box::kSingleBR);
  EXPECT_EQ(row(7, 3, 6), std::string(1, box::kSingleTL) + h + h + box::kSingleTR);
  EXPECT_EQ(row(8, 6, 6), v);
  EXPECT_EQ(row(9, 3, 6), std::string(1, box::kSingleBL) + h + h + box::kSingleBR);
}

}  // namespace
}  // namespace rostella::test
