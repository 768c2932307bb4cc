// The category list and form through the headless terminal: paging and lookup in code order,
// the empty file, adding, changing and deleting with the form's checks.
#include <gtest/gtest.h>

#include <string>
#include <utility>
#include <vector>

#include "procedures/catalogue.hpp"
#include "rules/selection_rules.hpp"
#include "support/test_app.hpp"

namespace rostella {
namespace {

using testing::TestApp;

void add_cats(App& app, const std::vector<std::pair<std::string, std::string>>& cats) {
  for (const auto& [code, desc] : cats) {
    CatRecord c;
    c.CAT_CODE = code;
    c.CAT_DESC = desc;
    ASSERT_TRUE(app.cats_file.add(c)) << app.cats_file.error_text();
  }
}

// "C01" .. "Cnn" with descriptions "Category nn".
void add_numbered(App& app, int n) {
  for (int i = 1; i <= n; ++i) {
    char code[16], desc[32];
    std::snprintf(code, sizeof code, "C%02d", i);
    std::snprintf(desc, sizeof desc, "Category %02d", i);
    add_cats(app, {{code, desc}});
  }
}

std::vector<std::string> codes_on_file(App& app) {
  std::vector<std::string> out;
  CatRecord c;
  app.cats_file.set_before_first(CatKey::Code);
  while (app.cats_file.next(c)) out.push_back(c.CAT_CODE.clipped() + "=" + c.CAT_DESC.clipped());
  return out;
}

bool on_screen(const HeadlessTerminal& term, std::string_view text) {
  return term.dump().find(text) != std::string::npos;
}

// The list as shown: the screen column of window column 1, found from the title in the frame.
struct CatList {
  const HeadlessTerminal& term;
  int left() const {
    for (int c = 1; c <= kScreenCols; ++c)
      if (term.text(1, c, 10) == "Categories") return c - 4;
    return 0;
  }
  // Line n (1..18) of the list: the code and description columns, clipped.
  std::string line(int n) const {
    return clip(term.text(3 + n, left() + 2, 4)) + "|" + clip(term.text(3 + n, left() + 8, 30));
  }
  static std::string clip(std::string s) {
    while (!s.empty() && s.back() == ' ') s.pop_back();
    return s;
  }
};

// A lookup from a caller: what came back in ACTION and CAT_CODE.
std::pair<int, std::string> lookup(TestApp& t, std::string_view code) {
  t.app.cat.CAT_CODE = code;
  t.app.ACTION = LOOKUP_MODE;
  t.call(SHOW_CAT);
  return {t.app.ACTION, t.app.cat.CAT_CODE.str()};
}

TEST(CategoryList, EmptyFileOpensTheAddFormAndQuittingItLeavesTheList) {
  TestApp t;
  t.app.ACTION = ACTION_CHANGE;
  t.term.push_key(key::ShiftEsc);  // quits the add form
  t.call(SHOW_CAT);
  EXPECT_EQ(t.app.ACTION, ACTION_CHANGE);
  EXPECT_TRUE(codes_on_file(t.app).empty());

  TestApp u;
  u.term.push_key(key::ShiftEsc);
  EXPECT_EQ(lookup(u, "ZZ"), std::make_pair(4, std::string("ZZ  ")));
}

TEST(CategoryList, AddingToAnEmptyFileShowsTheFirstPage) {
  TestApp t;
  t.term.push_text("fam");
  t.term.push_key(key::Enter);
  t.term.push_text("Family");
  t.term.push_key(key::Enter);  // completes the last field: the record is written
  t.call(SHOW_CAT, false);
  EXPECT_EQ(codes_on_file(t.app), std::vector<std::string>{"FAM=Family"});
  CatList list{t.term};
  EXPECT_EQ(list.line(1), "FAM|Family");
  EXPECT_EQ(list.line(2), "|");
}

TEST(CategoryList, LookupStartsOnTheFirstCodeNotLessThanTheOneHandedIn) {
  TestApp t;
  add_cats(t.app, {{"AAA", "A"}, {"CCC", "C"}, {"EEE", "E"}});
  t.term.push_key(key::Enter);
  EXPECT_EQ(lookup(t, "BBB"), std::make_pair(0, std::string("CCC ")));
  EXPECT_EQ(t.app.cat.CAT_DESC.clipped(), "C");

  t.term.push_key(key::Esc);
  EXPECT_EQ(lookup(t, "BBB"), std::make_pair(4, std::string("BBB ")));
  EXPECT_TRUE(on_screen(t.term, "Select Category and press <Enter>"));
}

TEST(CategoryList, FewerThanAPageBlanksTheRestAndPgDnGoesToTheLastLine) {
  TestApp t;
  add_numbered(t.app, 5);
  t.term.push_keys({key::PgDn, key::Enter});
  EXPECT_EQ(lookup(t, ""), std::make_pair(0, std::string("C05 ")));
  CatList list{t.term};
  EXPECT_EQ(list.line(1), "C01|Category 01");
  EXPECT_EQ(list.line(5), "C05|Category 05");
  EXPECT_EQ(list.line(6), "|");
  EXPECT_EQ(list.line(18), "|");
}

TEST(CategoryList, PagesKeepEighteenLinesFilled) {
  TestApp t;
  add_numbered(t.app, 30);
  CatList list{t.term};

  // 17 records ahead of C19 would run past the end: the page shows the last 18 instead.
  t.term.push_key(key::PgDn);
  t.call(SHOW_CAT, false);
  EXPECT_EQ(list.line(1), "C13|Category 13");
  EXPECT_EQ(list.line(18), "C30|Category 30");

  // A lookup near the end fills the same way and highlights the record looked up.
  t.term.push_key(key::Enter);
  EXPECT_EQ(lookup(t, "C25"), std::make_pair(0, std::string("C25 ")));
  EXPECT_EQ(list.line(1), "C13|Category 13");

  // Down on the last line of the first page brings in the next record.
  TestApp u;
  add_numbered(u.app, 30);
  for (int i = 0; i < 18; ++i) u.term.push_key(key::Down);
  u.term.push_key(key::Enter);
  EXPECT_EQ(lookup(u, ""), std::make_pair(0, std::string("C19 ")));
  CatList ulist{u.term};
  EXPECT_EQ(ulist.line(1), "C02|Category 02");
  EXPECT_EQ(ulist.line(18), "C19|Category 19");
}

TEST(CategoryList, AddedCategoryIsHighlighted) {
  TestApp t;
  add_numbered(t.app, 30);
  t.term.push_key(key::Ins);
  t.term.push_text("C105");  // four characters leave the code field by themselves
  t.term.push_text("Inserted");
  t.term.push_key(key::ShiftEnter);
  t.term.push_key(key::Enter);  // picks the highlighted line
  EXPECT_EQ(lookup(t, ""), std::make_pair(0, std::string("C105")));
  EXPECT_EQ(t.app.cat.CAT_DESC.clipped(), "Inserted");
}

TEST(CategoryList, DeletingTheLastCategoryOpensTheAddForm) {
  TestApp t;
  add_cats(t.app, {{"ONLY", "The only one"}});
  t.term.push_keys({key::Del, key::Enter});
  t.term.push_text("NEW");
  t.term.push_key(key::Enter);
  t.term.push_text("Fresh");
  t.term.push_keys({key::Enter, key::ShiftEsc});
  t.call(SHOW_CAT);
  EXPECT_EQ(codes_on_file(t.app), std::vector<std::string>{"NEW=Fresh"});
}

TEST(CategoryList, DeleteAsksForEnterAndRedisplaysFromTheLineAbove) {
  TestApp t;
  add_cats(t.app, {{"AAA", "A"}, {"BBB", "B"}, {"CCC", "C"}});
  const int beeps = t.term.beeps();
  // Down to BBB, Del: 'x' on the confirmation beeps, Enter deletes; then pick the highlight.
  t.term.push_keys({key::Down, key::Del, 'x', key::Enter, key::Enter});
  EXPECT_EQ(lookup(t, ""), std::make_pair(0, std::string("AAA ")));
  EXPECT_GT(t.term.beeps(), beeps);
  EXPECT_EQ(codes_on_file(t.app), (std::vector<std::string>{"AAA=A", "CCC=C"}));
}

TEST(CategoryList, DeletingACategoryLeavesTheNamesThatCarryIt) {
  TestApp t;
  add_cats(t.app, {{"GOLF", "Golfers"}, {"WORK", "Colleagues"}});
  NameRecord n;
  n.NAM_LAST = "Smith";
  n.NAM_CATS[0] = "GOLF";
  ASSERT_TRUE(t.app.names_file.add(n));
  t.term.push_keys({key::Del, key::Enter, key::ShiftEsc});
  t.call(SHOW_CAT);
  EXPECT_EQ(codes_on_file(t.app), std::vector<std::string>{"WORK=Colleagues"});
  NameRecord back;
  ASSERT_TRUE(t.app.names_file.get(t.app.names_file.record_number(), back));
  EXPECT_EQ(back, n);
}

// The form, called by the list as the Ins, Enter and Del keys call it.
struct FormCase {
  const char* name;
  std::vector<KeyCode> keys;      // from the list
  std::vector<std::string> file;  // CATS.FIL afterwards
  const char* message;            // on the screen while the form waits ("": the form closed)
};

std::vector<KeyCode> typed(std::string_view s) {
  return {s.begin(), s.end()};
}

std::vector<KeyCode> cat(std::initializer_list<std::vector<KeyCode>> parts) {
  std::vector<KeyCode> out;
  for (const auto& p : parts) out.insert(out.end(), p.begin(), p.end());
  return out;
}

TEST(CategoryForm, Checks) {
  const std::vector<std::string> start{"AAA=Alpha", "BBB=Beta"};
  const FormCase cases[] = {
      {"duplicate on add", cat({{key::Ins}, typed("bbb"), {key::Enter}}), start, "Duplicate Category"},
      {"embedded blank", cat({{key::Ins}, typed("A B"), {key::Enter}}), start, "No imbedded blanks"},
      {"leading blank", cat({{key::Ins}, typed(" AB"), {key::Enter}}), start, "No imbedded blanks"},
      {"two characters and blanks",
       cat({{key::Ins}, typed("XY"), {key::Enter}, typed("Ex"), {key::Enter}}),
       {"AAA=Alpha", "BBB=Beta", "XY=Ex"},
       ""},
      {"change to another's code", cat({{key::Enter}, typed("BBB"), {key::ShiftEnter}}), start,
       "Duplicate Category"},
      {"refused, then a free code",
       cat({{key::Enter}, typed("BBB"), {key::Enter}, typed("CCC"), {key::ShiftEnter}}),
       {"BBB=Beta", "CCC=Alpha"},
       ""},
      {"change to its own code", cat({{key::Enter}, typed("AAA"), {key::ShiftEnter}}), start, ""},
      {"change the code",
       cat({{key::Enter}, typed("ZZZ"), {key::ShiftEnter}}),
       {"BBB=Beta", "ZZZ=Alpha"},
       ""},
      {"blank description", cat({{key::Ins}, typed("NEW"), {key::Enter, key::ShiftEnter}}), start,
       "Record will be Added"},
  };
  for (const FormCase& c : cases) {
    SCOPED_TRACE(c.name);
    TestApp t;
    add_cats(t.app, {{"AAA", "Alpha"}, {"BBB", "Beta"}});
    for (KeyCode k : c.keys) t.term.push_key(k);
    t.call(SHOW_CAT, false);
    EXPECT_EQ(codes_on_file(t.app), c.file);
    EXPECT_EQ(on_screen(t.term, "Update Category"), *c.message != 0) << t.term.dump();
    if (*c.message) {
      EXPECT_TRUE(on_screen(t.term, c.message)) << t.term.dump();
    }
  }
}

TEST(CategoryForm, RefusedCodeKeepsWhatWasTyped) {
  TestApp t;
  add_cats(t.app, {{"AAA", "Alpha"}, {"BBB", "Beta"}});
  // A description typed, then back up to the code and make it a duplicate: the refusal keeps
  // the typed description; a good code then saves them together.
  t.term.push_key(key::Ins);
  t.term.push_text("X");
  t.term.push_key(key::Enter);
  t.term.push_text("Apples");
  t.term.push_key(key::Up);
  t.term.push_text("BBB");
  t.term.push_key(key::ShiftEnter);
  bool refused = false;
  t.term.on_idle = [&](HeadlessTerminal& term) {
    if (refused) return;
    refused = true;
    EXPECT_TRUE(on_screen(term, "Duplicate Category")) << term.dump();
    EXPECT_TRUE(on_screen(term, "Apples"));
    term.push_text("CCC");
    term.push_keys({key::ShiftEnter, key::ShiftEsc});
  };
  t.call(SHOW_CAT);
  EXPECT_TRUE(refused);
  EXPECT_EQ(codes_on_file(t.app), (std::vector<std::string>{"AAA=Alpha", "BBB=Beta", "CCC=Apples"}));
}

TEST(CategoryForm, AChangeWhoseWriteFailsKeepsTheFormToTryAgain) {
  TestApp t;
  add_cats(t.app, {{"AAA", "Alpha"}});
  const std::filesystem::path file = t.app.cats_file.path();
  t.app.cat.CAT_CODE = "AAA";
  ASSERT_TRUE(t.app.cats_file.get(CatKey::Code, t.app.cat));
  t.app.ACTION = ACTION_CHANGE;
  t.term.push_key(key::Enter);  // on to the description
  t.term.push_text("Big ");
  bool dialog = false;
  int stage = 0;
  t.term.on_idle = [&](HeadlessTerminal& term) {
    switch (stage++) {
      case 0:
        t.app.cats_file.close();  // the write fails
        term.push_key(key::ShiftEnter);
        break;
      case 1:
        dialog = on_screen(term, "Program Stop");
        term.push_key(key::Enter);  // go on
        break;
      case 2:
        EXPECT_TRUE(on_screen(term, "Update Category")) << term.dump();
        EXPECT_TRUE(on_screen(term, "Big Alpha")) << term.dump();
        EXPECT_EQ(t.app.ACTION, ACTION_CHANGE);
        ASSERT_TRUE(t.app.cats_file.open(file));  // the cause is gone
        term.push_key(key::ShiftEnter);
        break;
    }
  };
  t.call(UPDT_CAT);
  EXPECT_TRUE(dialog);
  EXPECT_EQ(t.app.ACTION, ACTION_DONE);
  EXPECT_EQ(codes_on_file(t.app), std::vector<std::string>{"AAA=Big Alpha"});
}

// Two programs on one folder: the other one changes the category while this form is open.
TEST(CategoryForm, ASaveOverAnotherProgramsChangeIsRefusedAndShowsTheCategoryAsItNowIs) {
  TestApp t;
  add_cats(t.app, {{"AAA", "Alpha"}, {"BBB", "Beta"}});
  CatsFile other;
  ASSERT_TRUE(other.open(t.app.cats_file.path())) << other.error_text();
  std::vector<std::string> after_refusal;
  bool refused = false, shown_anew = false, list_anew = false;
  int stage = 0;
  t.term.push_key(key::Enter);  // the form on AAA, the cursor on its code
  t.term.on_idle = [&](HeadlessTerminal& term) {
    switch (stage++) {
      case 0: {
        CatRecord r;
        r.CAT_CODE = "AAA";
        ASSERT_TRUE(other.get(CatKey::Code, r));
        r.CAT_DESC = "Apples";
        ASSERT_TRUE(other.put(r)) << other.error_text();
        term.push_key(key::Enter);  // on to the description
        term.push_text("Big ");
        term.push_key(key::ShiftEnter);
        break;
      }
      case 1:
        refused = on_screen(term, "Record changed elsewhere");
        shown_anew = on_screen(term, "Apples") && !on_screen(term, "Big ");
        after_refusal = codes_on_file(t.app);
        term.push_key(key::ShiftEsc);  // leave it: the list shows the category as it is now
        break;
      case 2:
        list_anew = on_screen(term, "Apples");
        term.push_key(key::Esc);
        break;
    }
  };
  t.call(SHOW_CAT);
  EXPECT_TRUE(refused) << "the message line says why nothing was written";
  EXPECT_TRUE(shown_anew) << "the form shows the category as the other program left it";
  EXPECT_EQ(after_refusal, (std::vector<std::string>{"AAA=Apples", "BBB=Beta"}));
  EXPECT_TRUE(list_anew);
}

TEST(CategoryForm, CancelledFormLeavesTheFileAndTheCallersAction) {
  TestApp t;
  add_cats(t.app, {{"AAA", "Alpha"}});
  t.app.ACTION = ACTION_DONE;
  t.term.push_key(key::Enter);
  t.term.push_text("QQQ");
  t.term.push_keys({key::ShiftEsc, key::ShiftEsc});
  t.call(SHOW_CAT);
  EXPECT_EQ(t.app.ACTION, ACTION_DONE);
  EXPECT_EQ(codes_on_file(t.app), std::vector<std::string>{"AAA=Alpha"});

  // The form itself leaves ACTION as the caller set it when it is cancelled.
  t.app.cat.CAT_CODE = "AAA";
  ASSERT_TRUE(t.app.cats_file.get(CatKey::Code, t.app.cat));
  t.app.ACTION = ACTION_CHANGE;
  t.term.push_text("ZZZ");
  t.term.push_key(key::ShiftEsc);
  t.call(UPDT_CAT);
  EXPECT_EQ(t.app.ACTION, ACTION_CHANGE);
  EXPECT_EQ(codes_on_file(t.app), std::vector<std::string>{"AAA=Alpha"});
}

}  // namespace
}  // namespace rostella
