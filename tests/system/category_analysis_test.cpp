// The category analysis: its counts, percentages and bars (written here by hand from the counts),
// codes not defined in code order, the paging of its 18 lines, the messages when there is nothing
// to show, and Esc-then-Y stopping the count.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "dates_support.hpp"
#include "names_support.hpp"
#include "procedures/catalogue.hpp"
#include "support/test_app.hpp"

namespace rostella {
namespace {

using testing::add_category;
using testing::add_name;
using testing::clip;
using testing::Name;
using testing::stages;
using testing::TestApp;

std::string bar(int blocks) {
  return std::string(static_cast<std::size_t>(blocks), '\xDB');
}

// Line r (1..18) of the list: the 44 columns of the highlight bar from column 2, and the bar.
std::string line(const HeadlessTerminal& term, int r) {
  return term.text(4 + r, 2, 44);
}
std::string bar_at(const HeadlessTerminal& term, int r) {
  return clip(term.text(4 + r, 47, 32));
}
int highlighted(const HeadlessTerminal& term) {
  for (int r = 1; r <= 18; ++r)
    if (term.attr(4 + r, 2) != term.attr(24, 2)) return r;
  return 0;
}

TEST(CategoryAnalysis, CountsPercentagesAndBarsInCodeOrder) {
  TestApp t;
  add_category(t.app, "A", "Alpha customers of the north region");  // cut to 27
  add_category(t.app, "C", "Charlie");
  add_category(t.app, "E", "Echo");
  add_name(t.app, {.last = "One", .cats = {"A", "E", "B", "B"}});  // B is not defined, and twice here
  add_name(t.app, {.last = "Two", .cats = {"", "", "", "E"}});
  add_name(t.app, {.last = "Three", .cats = {"E"}});
  // The selection does not narrow the analysis.
  t.app.set.SET_CATEGORY = "C";
  t.app.STATUS_MESSAGE = "old";
  stages(t.term, {[&](HeadlessTerminal& term) {
           EXPECT_EQ(term.text(2, 3, 6), "Names:") << term.dump();
           EXPECT_EQ(term.text(2, 9, 12), "    3       ");
           EXPECT_EQ(term.text(2, 21, 25), "Analyze Names by Category");
           EXPECT_EQ(clip(term.text(2, 49, 31)), "");
           EXPECT_EQ(term.text(4, 4, 11), "Description");
           EXPECT_EQ(term.text(4, 31, 4), "Cat.");
           EXPECT_EQ(term.text(4, 47, 9), "Bar Graph");
           EXPECT_EQ(term.text(24, 5, 8), "Esc Quit");
           EXPECT_EQ(term.text(24, 33, 14), "PgDn Next Page");
           EXPECT_EQ(term.text(24, 62, 15), "PgUp Prior Page");
           // Description (27), code (4), count (5), percentage (5), from the bar's first column.
           const std::vector<std::pair<std::string, int>> want = {
               {" Alpha customers of the nort A       1  33.3", 11},
               {" ** WARNING: Not Defined     B       2  66.7", 21},
               {" Charlie                     C       0   0.0", 0},
               {" Echo                        E       3 100.0", 32},
           };
           for (int r = 1; r <= 4; ++r) {
             EXPECT_EQ(line(term, r), want[r - 1].first) << r;
             EXPECT_EQ(bar_at(term, r), bar(want[r - 1].second)) << r;
           }
           EXPECT_EQ(clip(line(term, 5)), "");
           EXPECT_EQ(highlighted(term), 1);
           term.push_key(key::Esc);
         }});
  t.call(ANAL_CAT);
  EXPECT_EQ(t.app.STATUS_MESSAGE.clipped(), "");
}

TEST(CategoryAnalysis, NothingToShow) {
  struct Case {
    bool names, categories;
    const char* message;
  } cases[] = {
      {false, true, "No names to analyse"},
      {true, false, "No Categories to analyse"},
  };
  for (const Case& c : cases) {
    TestApp t;
    if (c.categories) add_category(t.app, "A", "Alpha");
    if (c.names) add_name(t.app, {.last = "Plain"});
    t.call(ANAL_CAT);
    EXPECT_EQ(t.app.STATUS_MESSAGE.clipped(), c.message);
  }
}

// 18 entries fill the page exactly: PgDn keeps it and takes the highlight to line 18. With 20,
// PgDn shows entries 3 to 20 (the last page is full), PgUp the first page again, and scrolling
// by one line brings the bars along.
TEST(CategoryAnalysis, PagingOverEighteenLines) {
  for (const int entries : {18, 20}) {
    TestApp t;
    for (int i = 0; i < entries; ++i) {
      const std::string code = "C" + std::string(1, static_cast<char>('A' + i));
      add_category(t.app, code, "Category " + code);
    }
    // Entry i (from 0) is on i of the 20 names, so that each line has its own bar.
    for (int n = 0; n < 20; ++n) {
      Name name{.last = "N" + std::to_string(n)};
      for (int i = 0; i < entries && name.cats.size() < 8; ++i)
        if (n < i && i % 3 == n % 3) name.cats.push_back("C" + std::string(1, static_cast<char>('A' + i)));
      add_name(t.app, name);
    }
    auto code_at = [](const HeadlessTerminal& term, int r) { return clip(term.text(4 + r, 31, 4)); };
    std::vector<std::function<void(HeadlessTerminal&)>> steps;
    steps.push_back([&](HeadlessTerminal& term) {
      EXPECT_EQ(code_at(term, 1), "CA") << term.dump();
      EXPECT_EQ(code_at(term, 18), "CR");
      term.push_key(key::PgDn);
    });
    if (entries == 18) {
      steps.push_back([&](HeadlessTerminal& term) {
        EXPECT_EQ(code_at(term, 1), "CA") << term.dump();
        EXPECT_EQ(highlighted(term), 18);
        term.push_key(key::Esc);
      });
    } else {
      steps.push_back([&](HeadlessTerminal& term) {
        EXPECT_EQ(code_at(term, 1), "CC") << term.dump();
        EXPECT_EQ(code_at(term, 18), "CT");
        EXPECT_EQ(highlighted(term), 1);
        term.push_key(key::PgUp);
      });
      steps.push_back([&](HeadlessTerminal& term) {
        EXPECT_EQ(code_at(term, 1), "CA") << term.dump();
        for (int i = 0; i < 18; ++i) term.push_key(key::Down);  // the 18th scrolls one line
      });
      steps.push_back([&](HeadlessTerminal& term) {
        EXPECT_EQ(code_at(term, 1), "CB") << term.dump();
        EXPECT_EQ(code_at(term, 18), "CS");
        EXPECT_EQ(highlighted(term), 18);
        // Entry CS (i = 18) is on the names n < 18 with n % 3 == 0: 6 of 20, 10 blocks (9.6).
        EXPECT_EQ(line(term, 18).substr(29), "CS      6  30.0");
        EXPECT_EQ(bar_at(term, 18), bar(10));
        // Entry CB (i = 1) is on no name; CE (i = 4) on name 1 only: 5.0 %, 2 blocks (1.6).
        EXPECT_EQ(bar_at(term, 1), "");
        EXPECT_EQ(line(term, 4).substr(29), "CE      1   5.0");
        EXPECT_EQ(bar_at(term, 4), bar(2));
        term.push_key(key::ShiftEsc);
      });
    }
    stages(t.term, std::move(steps));
    t.call(ANAL_CAT);
  }
}

// Esc during the count asks "Quit this? Y/N"; Y ends the analysis at once, without a list.
TEST(CategoryAnalysis, EscThenYStopsTheCount) {
  TestApp t;
  add_category(t.app, "A", "Alpha");
  add_name(t.app, {.last = "One", .cats = {"A"}});
  t.term.push_key(key::Esc);
  stages(t.term, {[&](HeadlessTerminal& term) {
           EXPECT_TRUE(testing::find_on_screen(term, "Quit this? Y/N")) << term.dump();
           term.push_key('y');
         }});
  t.call(ANAL_CAT);
  EXPECT_FALSE(testing::find_on_screen(t.term, "Alpha")) << t.term.dump();
}

// A file of 100,000 names shows its total and its counts whole.
TEST(CategoryAnalysis, LargeCountsAreNotCut) {
  TestApp t;
  add_category(t.app, "ALL", "Everyone");
  NameRecord r;
  r.NAM_CATS[0] = "ALL";
  ASSERT_TRUE(t.app.names_file.begin_batch(50000));
  for (int i = 0; i < 100000; ++i) ASSERT_TRUE(t.app.names_file.add(r));
  ASSERT_TRUE(t.app.names_file.end_batch());
  stages(t.term, {[&](HeadlessTerminal& term) {
           EXPECT_EQ(term.text(2, 9, 12), "100000      ") << term.dump();
           EXPECT_EQ(line(term, 1).substr(29), "ALL  100K 100.0");
           EXPECT_EQ(bar_at(term, 1), bar(32));
           term.push_key(key::Esc);
         }});
  t.call(ANAL_CAT);
}

}  // namespace
}  // namespace rostella
