// "Change Categories in Selected Names": the window's checks and messages, the revision of the
// selected names' slots, Esc half-way, and a rewrite the file refuses.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "bulk_support.hpp"
#include "names_support.hpp"
#include "procedures/catalogue.hpp"

namespace rostella {
namespace {

using testing::add_category;
using testing::add_name;
using testing::CentredWindow;
using testing::Name;
using testing::TestApp;

constexpr std::int32_t kDay = 80000;  // the names' last-changed date

CentredWindow window_of(const TestApp& t) {
  return {t.term, 13, 63};
}

void categories(App& app) {
  add_category(app, "A", "Alpha");
  add_category(app, "B", "Beta");
}

TEST(ChangeCategories, ChecksAndTheirMessages) {
  const struct {
    const char* what;
    std::vector<KeyCode> keys;
    int row, col;
    const char* shown;
    int beeps;
    std::pair<int, int> cursor;  // where the cursor waits (0, 0: not looked at)
  } cases[] = {
      {"a blank remove code adds", {key::Enter}, 4, 32, "Adds Category entered below", 0, {6, 26}},
      {"a remove code on file", {'A', key::Enter}, 4, 32, "Alpha", 0, {6, 26}},
      {"a remove code not on file", {'Z', key::Enter}, 4, 32, "** Invalid Category **", 1, {4, 26}},
      {"both blank", {key::Enter, key::Enter}, 8, 17, "** Error - must be different **", 1, {6, 26}},
      {"the same code twice",
       {'A', key::Enter, 'A', key::Enter},
       8,
       17,
       "** Error - must be different **",
       1,
       {6, 26}},
      {"a blank add code deletes",
       {'A', key::Enter, key::Enter},
       6,
       32,
       "Deletes Category entered above",
       0,
       {10, 38}},
      {"an add code not on file", {key::Enter, 'Z', key::Enter}, 6, 32, "** Invalid Category **", 1, {6, 26}},
      {"proceed neither Y nor N",
       {'A', key::Enter, 'B', key::Enter, 'X', key::Enter},
       6,
       32,
       "Beta",
       1,
       {10, 38}},
      // Shift-Enter checks from the current field on, and stops at the first that fails.
      {"Shift-Enter on the remove code",
       {key::ShiftEnter},
       8,
       17,
       "** Error - must be different **",
       1,
       {6, 26}},
      {"Up goes back one field", {'A', key::Enter, key::Up}, 4, 26, "A", 0, {4, 26}},
  };
  for (const auto& c : cases) {
    TestApp t;
    categories(t.app);
    for (KeyCode k : c.keys) t.term.push_key(k);
    t.call(REV_CATS, false);
    const CentredWindow w = window_of(t);
    EXPECT_EQ(w.text(2, 15, 35), "Change Categories in Selected Names") << c.what;
    EXPECT_EQ(w.text(c.row, c.col, static_cast<int>(std::string(c.shown).size())), c.shown) << c.what << "\n"
                                                                                            << t.term.dump();
    EXPECT_EQ(t.term.beeps(), c.beeps) << c.what;
    EXPECT_EQ(w.cursor(), c.cursor) << c.what;
  }

  // The message goes at the next completed field.
  TestApp t;
  categories(t.app);
  t.term.push_keys({key::Enter, key::Enter, 'B', key::Enter});
  t.call(REV_CATS, false);
  EXPECT_EQ(window_of(t).text(8, 17, 31), std::string(31, ' ')) << t.term.dump();
}

struct Fixture {
  TestApp t;
  std::int32_t adams, baker, clark, davis, acme;
  Fixture() {
    categories(t.app);
    adams = add_name(t.app,
                     {.first = "John", .last = "Adams", .cats = {"X", "A", "Y", "Z", "A"}, .changed = kDay});
    baker = add_name(
        t.app,
        {.first = "Ann", .last = "Baker", .cats = {"A", "B", "C", "D", "E", "F", "G", "H"}, .changed = kDay});
    clark = add_name(t.app, {.first = "Carl", .last = "Clark", .cats = {"X", "A", "Y"}, .changed = kDay});
    davis = add_name(t.app, {.first = "Dora", .last = "Davis", .changed = kDay});
    // Filed under its company in name order.
    acme = add_name(t.app, {.company = "Acme", .cats = {"A"}, .changed = kDay});
  }
  // The eight slots of a name as stored, "X|A|Y|||||".
  std::string slots(std::int32_t recno) {
    NameRecord r;
    EXPECT_TRUE(t.app.names_file.get(recno, r));
    std::string s;
    for (std::size_t i = 0; i < 8; ++i) s += (i ? "|" : "") + r.NAM_CATS[i].clipped();
    return s;
  }
  void run(const char* remove, const char* add, const char* proceed) {
    t.term.push_text(remove);
    t.term.push_key(key::Enter);
    t.term.push_text(add);
    t.term.push_key(key::Enter);
    t.term.push_text(proceed);
    t.term.push_key(key::Enter);
    t.call(REV_CATS);
  }
};

TEST(ChangeCategories, RevisesTheFirstMatchingSlotOfEachSelectedName) {
  const struct {
    const char* what;
    const char* selection;
    const char* remove;
    const char* add;
    const char* proceed;
    const char* status;
    std::vector<std::string> slots;  // Adams, Baker, Clark, Davis, Acme
  } cases[] = {
      {"remove A, add B",
       "",
       "A",
       "B",
       "Y",
       "Revised 4 Names",
       {"X|B|Y|Z|A|||", "B|B|C|D|E|F|G|H", "X|B|Y|||||", "|||||||", "B|||||||"}},
      {"remove blank, add B: the first blank slot; eight full stay",
       "",
       "",
       "B",
       "Y",
       "Revised 4 Names",
       {"X|A|Y|Z|A|B||", "A|B|C|D|E|F|G|H", "X|A|Y|B||||", "B|||||||", "A|B||||||"}},
      {"remove A, add blank: no closing up",
       "",
       "A",
       "",
       "Y",
       "Revised 4 Names",
       {"X||Y|Z|A|||", "|B|C|D|E|F|G|H", "X||Y|||||", "|||||||", "|||||||"}},
      {"only the selection category's names",
       "Z",
       "A",
       "B",
       "Y",
       "Revised 1 Names",
       {"X|B|Y|Z|A|||", "A|B|C|D|E|F|G|H", "X|A|Y|||||", "|||||||", "A|||||||"}},
      {"proceed N",
       "",
       "A",
       "B",
       "N",
       "Revised 0 Names",
       {"X|A|Y|Z|A|||", "A|B|C|D|E|F|G|H", "X|A|Y|||||", "|||||||", "A|||||||"}},
  };
  for (const auto& c : cases) {
    Fixture f;
    f.t.app.set.SET_CATEGORY = c.selection;
    f.run(c.remove, c.add, c.proceed);
    EXPECT_EQ(f.t.app.STATUS_MESSAGE.clipped(), c.status) << c.what;
    const std::vector<std::string> got{f.slots(f.adams), f.slots(f.baker), f.slots(f.clark), f.slots(f.davis),
                                       f.slots(f.acme)};
    EXPECT_EQ(got, c.slots) << c.what;
    EXPECT_EQ(f.t.term.beeps(), 1) << c.what;  // the result's beep
  }

  // The rewritten company-only name keeps its place in name order (its key copy went back).
  Fixture f;
  f.run("A", "B", "Y");
  NameRecord r;
  f.t.app.names_file.set_before_first(NameKey::Name);
  std::vector<std::string> order;
  while (f.t.app.names_file.next(r)) order.push_back(r.NAM_LAST.clipped());
  EXPECT_EQ(order, (std::vector<std::string>{"Acme", "Adams", "Baker", "Clark", "Davis"}));

  // The codes of the last run are shown again, the answer is not.
  f.t.call(REV_CATS, false);
  const CentredWindow w = window_of(f.t);
  EXPECT_EQ(w.text(4, 26, 4), "A   ");
  EXPECT_EQ(w.text(6, 26, 4), "B   ");
  EXPECT_EQ(w.text(10, 38, 1), " ");
}

TEST(ChangeCategories, EscAnsweredYHalfWayKeepsWhatWasRevisedAndCountsIt) {
  Fixture f;
  // The run polls once before each name: two keys let Acme and Adams through, Esc Y stops it
  // before Baker.
  f.t.term.push_keys({'A', key::Enter, 'B', key::Enter, 'Y', key::Enter, 'x', 'x', key::Esc, 'Y'});
  f.t.call(REV_CATS);
  EXPECT_EQ(f.t.app.STATUS_MESSAGE.clipped(), "Revised 2 Names");
  EXPECT_EQ(f.slots(f.acme), "B|||||||");
  EXPECT_EQ(f.slots(f.adams), "X|B|Y|Z|A|||");
  EXPECT_EQ(f.slots(f.baker), "A|B|C|D|E|F|G|H");
  EXPECT_EQ(f.slots(f.clark), "X|A|Y|||||");
}

TEST(ChangeCategories, ARefusedRewriteStopsTheRunWithTheFilesWordsAndKeepsWhatWasDone) {
  Fixture f;
  testing::refuse_names_write(f.t.dir / "NAMES.FIL", "UPDATE", "Baker");
  f.run("A", "B", "Y");
  EXPECT_EQ(f.t.app.STATUS_MESSAGE.clipped(),
            "File System Error (write refus");  // as much as the status holds
  f.t.app.names_file.close();                   // what is on the disk, read by another connection
  NamesFile other;
  ASSERT_TRUE(other.open(f.t.dir / "NAMES.FIL"));
  NameRecord r;
  ASSERT_TRUE(other.get(f.adams, r));
  EXPECT_EQ(r.NAM_CATS[1], "B");
  ASSERT_TRUE(other.get(f.clark, r));
  EXPECT_EQ(r.NAM_CATS[1], "A");  // after Baker: never reached
}

}  // namespace
}  // namespace rostella
