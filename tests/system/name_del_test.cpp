// The mass name delete: its window and checks, the names a run deletes (the category, a later
// slot, the range, the scan), the stop at a name with dates or notes, Esc half-way, a delete
// the file refuses.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "bulk_support.hpp"
#include "dates_support.hpp"
#include "names_support.hpp"
#include "procedures/catalogue.hpp"

namespace rostella {
namespace {

using testing::add_category;
using testing::add_date;
using testing::add_name;
using testing::CentredWindow;
using testing::TestApp;

constexpr std::int32_t kDay = 80000;  // the names' last-changed date

// Text and cursor positions in these tests count from this window's own corner, so text(6, 13, 19)
// reads 19 cells from column 13 of its sixth row.
CentredWindow window_of(const TestApp& t) {
  return {t.term, 11, 49};
}

TEST(NameDeletes, TheWindowAndItsChecks) {
  {
    TestApp t;
    add_category(t.app, "A", "Alpha");
    t.app.set.SET_CATEGORY = "A";
    // X is neither Y nor N, so Enter is refused with one beep and the cursor is still at the
    // question. None of these keys leaves the window, so it is still drawn when the test reads it.
    t.term.push_keys({'X', key::Enter});
    t.call(NAME_DEL, false);
    const CentredWindow w = window_of(t);
    EXPECT_EQ(w.text(3, 7, 37), "Warning: Permanently deletes names in") << t.term.dump();
    EXPECT_EQ(w.text(4, 3, 21), "Category: A     Alpha");
    EXPECT_EQ(w.text(6, 13, 19), "Delete Names (Y/N):");
    EXPECT_EQ(w.text(10, 5, 8), "Esc Quit");
    EXPECT_EQ(t.term.beeps(), 1);  // neither Y nor N
    EXPECT_EQ(w.cursor(), (std::pair{6, 35}));
  }
  {
    TestApp t;  // no selection category: nothing can be deleted
    t.term.push_keys({'Y', key::Enter});
    t.call(NAME_DEL, false);
    const CentredWindow w = window_of(t);
    EXPECT_EQ(w.text(4, 13, 21), "      ** All Names **");
    EXPECT_EQ(w.text(8, 10, 32), "Press ESC (must select Category)") << t.term.dump();
    EXPECT_EQ(t.term.beeps(), 1);
    t.term.push_key(key::Esc);  // back to the first stop, which leaves
    t.term.push_key(key::Esc);
    t.call(NAME_DEL);
    // Leaving by Esc reports nothing, unlike the answer N, which ends with "Deleted 0 Names".
    EXPECT_TRUE(t.app.STATUS_MESSAGE.blank());
  }
}

// Five names added in name order, four of them in category A; Baker is in B. The record numbers
// are kept because ties, the Start name and the Stop name are all given by number.
struct Fixture {
  TestApp t;
  std::int32_t adams, baker, clark, davis, evans;
  Fixture() {
    add_category(t.app, "A", "Alpha");
    t.app.set.SET_CATEGORY = "A";
    adams = add_name(t.app, {.first = "John", .last = "Adams", .cats = {"A"}, .changed = kDay});
    baker = add_name(t.app, {.first = "Ann", .last = "Baker", .cats = {"B"}, .changed = kDay});
    // Category A sits in Clark's eighth slot, behind an X in the first. A selection that looked at
    // the first slot alone would delete three names, not four.
    clark = add_name(
        t.app,
        {.first = "Carl", .last = "Clark", .cats = {"X", "", "", "", "", "", "", "A"}, .changed = kDay});
    davis = add_name(t.app, {.first = "Dora", .last = "Davis", .cats = {"A"}, .changed = kDay});
    evans = add_name(t.app, {.first = "Eve", .last = "Evans", .cats = {"A"}, .changed = kDay});
  }
  // The last names left in the file, in name order.
  std::vector<std::string> left() {
    std::vector<std::string> v;
    NameRecord r;
    // Rewinds the position of the app's own names file, so call this after a run, not during one.
    t.app.names_file.set_before_first(NameKey::Name);
    while (t.app.names_file.next(r)) v.push_back(r.NAM_LAST.clipped());
    return v;
  }
  void run(const char* answer) {
    t.term.push_text(answer);
    t.term.push_key(key::Enter);
    t.call(NAME_DEL);
  }
};

TEST(NameDeletes, DeletesTheSelectedNamesAndStopsAtOneWithDatesOrNotes) {
  using V = std::vector<std::string>;
  // What is tied to Davis, the third name selected in category A. A date and a note must stop the
  // run alike.
  enum Tie { kNone, kDavisDate, kDavisNote };
  // With category A the run meets Adams, Clark, Davis, Evans. When Davis has a tie, Adams and
  // Clark are already gone, Davis stops the run and Evans is never reached, which leaves Baker,
  // Davis and Evans. In the range and scan cases Davis has a date too, but he is not selected, so
  // the run ends normally with its count.
  const struct {
    const char* what;
    const char* answer;
    Tie tie;
    const char* category;
    bool start_stop;  // Start Adams, Stop Clark
    const char* scan;
    const char* status;
    V left;
  } cases[] = {
      {"answer N",
       "N",
       kNone,
       "A",
       false,
       "",
       "Deleted 0 Names",
       {"Adams", "Baker", "Clark", "Davis", "Evans"}},
      {"every name of the category, the eighth slot's too",
       "Y",
       kNone,
       "A",
       false,
       "",
       "Deleted 4 Names",
       {"Baker"}},
      {"the third name has a date",
       "Y",
       kDavisDate,
       "A",
       false,
       "",
       "Must delete DATES/NOTES first",
       {"Baker", "Davis", "Evans"}},
      {"the third name has a note",
       "Y",
       kDavisNote,
       "A",
       false,
       "",
       "Must delete DATES/NOTES first",
       {"Baker", "Davis", "Evans"}},
      {"a Start and a Stop name",
       "Y",
       kDavisDate,
       "A",
       true,
       "",
       "Deleted 2 Names",
       {"Baker", "Davis", "Evans"}},
      {"a scan",
       "Y",
       kDavisDate,
       "A",
       false,
       "EVANS",
       "Deleted 1 Names",
       {"Adams", "Baker", "Clark", "Davis"}},
      {"another category",
       "Y",
       kNone,
       "B",
       false,
       "",
       "Deleted 1 Names",
       {"Adams", "Clark", "Davis", "Evans"}},
  };
  for (const auto& c : cases) {
    Fixture f;
    App& app = f.t.app;
    if (c.tie != kNone)
      testing::add_date(app, {.mmdd = "0704", .name = f.davis, .kind = c.tie == kDavisDate ? "D" : "N"});
    app.set.SET_CATEGORY = c.category;
    if (c.start_stop) {
      // There is no separate variable for the Start name: it is the record in app.nam when the run
      // begins. The Stop name goes by record number.
      ASSERT_TRUE(app.names_file.get(f.adams, app.nam));  // the name list leaves the Start name
      app.RANGE_STATE = RANGE_START_STOP;
      app.STOP_NAME_PTR = f.clark;
    }
    // An empty scan text means that the case sets no scan. The term is in capitals and still finds
    // "Evans".
    if (*c.scan) {
      app.SCAN_ON = 1;
      app.SCAN_IN_NAME = "Y";
      app.SCAN_TERM1 = c.scan;
    }
    f.run(c.answer);
    EXPECT_EQ(app.STATUS_MESSAGE.clipped(), c.status) << c.what;
    EXPECT_EQ(f.left(), c.left) << c.what;
    // The tied date or note outlives the run in every case: deleting names takes no dates with it.
    EXPECT_EQ(app.dates_file.count(), c.tie != kNone ? 1 : 0) << c.what;
  }
}

// With five identical keys, the key alone cannot tell the run which name comes next after a
// delete. A skipped name would show in both the count and the file.
TEST(NameDeletes, EveryNameOfARunOfEqualKeys) {
  TestApp t;
  t.app.set.SET_CATEGORY = "A";
  for (int i = 0; i < 5; ++i)
    add_name(t.app, {.first = "Ann", .last = "Baker", .cats = {"A"}, .changed = kDay});
  t.term.push_keys({'Y', key::Enter});
  t.call(NAME_DEL);
  EXPECT_EQ(t.app.STATUS_MESSAGE.clipped(), "Deleted 5 Names");
  EXPECT_EQ(t.app.names_file.count(), 0);
}

TEST(NameDeletes, EscAnsweredYHalfWayReportsTheNamesDeletedSoFar) {
  Fixture f;
  f.t.term.push_keys({'Y', key::Enter, 'x', key::Esc, 'N', key::Esc, 'Y'});  // N goes on, Y stops
  f.t.call(NAME_DEL);
  EXPECT_EQ(f.t.app.STATUS_MESSAGE.clipped(), "Deleted 2 Names");
  // Davis and Evans were selected as well, but the second Esc, answered Y, came before them. Adams
  // and Clark stay deleted.
  EXPECT_EQ(f.left(), (std::vector<std::string>{"Baker", "Davis", "Evans"}));
}

TEST(NameDeletes, ARefusedDeleteStopsTheRunWithTheFilesWordsAndKeepsWhatWasDone) {
  Fixture f;
  testing::refuse_names_write(f.t.dir / "NAMES.FIL", "DELETE", "Clark");
  f.run("Y");
  // The status text ends after 30 characters, in the middle of a word, so the expected text does
  // too.
  EXPECT_EQ(f.t.app.STATUS_MESSAGE.clipped(), "File System Error (write refus");
  f.t.app.names_file.close();  // what is on the disk, read by another connection
  NamesFile other;
  ASSERT_TRUE(other.open(f.t.dir / "NAMES.FIL"));
  // Five names less Adams, whose delete came before the refused one and is not undone. Davis, who
  // comes after Clark, was not tried.
  EXPECT_EQ(other.count(), 4);
  NameRecord r;
  EXPECT_FALSE(other.get(f.adams, r));
  EXPECT_TRUE(other.get(f.clark, r));
  EXPECT_TRUE(other.get(f.davis, r));
}

}  // namespace
}  // namespace rostella
