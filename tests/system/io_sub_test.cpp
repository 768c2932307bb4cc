// The name iterator: ranges, orders, the category, the changed-after date and the scan, as one
// table over a small file; a pass that deletes what it is given; the end reported again.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "data/name_keys.hpp"
#include "procedures/catalogue.hpp"
#include "support/test_app.hpp"

namespace rostella::testing {
namespace {

constexpr std::int32_t kDay = 80000;  // the changed date of most names

struct IterFixture {
  TestApp t;
  std::int32_t adams, baker1, clark, davis, evans, baker2;

  IterFixture() {
    adams = add("John", "Adams", "30000", "A", kDay);
    baker1 = add("Ann", "Baker", "10000", "B", kDay);
    clark = add("Carl", "Clark", "20000", "A", kDay);
    davis = add("Dora", "Davis", "50000", "", kDay + 1);
    evans = add("Eve", "Evans", "40000", "A", kDay);
    baker2 = add("Ann", "Baker", "15000", "B", kDay);  // the same name key as baker1
  }

  std::int32_t add(const char* first, const char* last, const char* zip, const char* cat,
                   std::int32_t changed) {
    NameRecord r;
    r.NAM_FIRST = first;
    r.NAM_LAST = last;
    r.NAM_ZIP = zip;
    r.NAM_CATS[3] = cat;
    r.NAM_CHANGED = changed;
    fix_keys(r);
    EXPECT_TRUE(t.app.names_file.add(r));
    return t.app.names_file.record_number();
  }

  // What a pass delivers: last name and record number of each name.
  std::vector<std::string> pass(std::uint8_t order) {
    App& app = t.app;
    app.ITER_ORDER = order;
    std::vector<std::string> got;
    for (IO_SUB(app); app.ITER_DONE == 0; IO_SUB(app))
      got.push_back(app.nam.NAM_LAST.clipped() + std::to_string(app.names_file.record_number()));
    return got;
  }

  std::string tag(const char* last, std::int32_t recno) const { return last + std::to_string(recno); }

  // The name list leaves the Start name in the buffer, read by its record number.
  void start_at(std::int32_t recno) {
    ASSERT_TRUE(t.app.names_file.get(recno, t.app.nam));
    undo_substitutions(t.app.nam);
  }
};

TEST(IoSub, TheSelectionOfAPass) {
  IterFixture f;
  App& app = f.t.app;
  using V = std::vector<std::string>;
  const std::string A = f.tag("Adams", f.adams), B1 = f.tag("Baker", f.baker1), B2 = f.tag("Baker", f.baker2),
                    C = f.tag("Clark", f.clark), D = f.tag("Davis", f.davis), E = f.tag("Evans", f.evans);
  struct Case {
    const char* what;
    std::uint8_t order;
    std::uint8_t range;
    std::int32_t start, stop;
    const char* category;
    std::int32_t after;
    const char* term1;
    const char* term5;
    V expected;
  } cases[] = {
      {"every name, name order", 1, 0, 0, 0, "", 0, "", "", {A, B1, B2, C, D, E}},
      {"Start only", 1, 1, f.clark, 0, "", 0, "", "", {C, D, E}},
      {"Start on the second of two equal keys", 1, 1, f.baker2, 0, "", 0, "", "", {B2, C, D, E}},
      {"Start = Stop", 1, 3, f.clark, f.clark, "", 0, "", "", {C}},
      {"Stop before Start", 1, 3, f.davis, f.baker1, "", 0, "", "", {D, E}},
      {"Stop only", 1, 2, 0, f.clark, "", 0, "", "", {A, B1, B2, C}},
      {"category", 1, 0, 0, 0, "A", 0, "", "", {A, C, E}},
      {"category and Start/Stop", 1, 3, f.baker1, f.evans, "A", 0, "", "", {C, E}},
      // No name up to the Stop name passes: the pass still ends at the Stop name.
      {"Stop name reached with nothing delivered", 1, 3, f.baker1, f.baker2, "A", 0, "", "", {}},
      {"Stop name skipped by the filter", 1, 2, 0, f.baker2, "A", 0, "", "", {A}},
      {"zip order", 2, 0, 0, 0, "", 0, "", "", {B1, B2, C, A, E, D}},
      {"company order (the last name stands for the company)",
       3,
       0,
       0,
       0,
       "",
       0,
       "",
       "",
       {A, B1, B2, C, D, E}},
      {"zip order from a Start name", 2, 1, f.adams, 0, "", 0, "", "", {A, E, D}},
      {"changed after: the same day is not later", 1, 0, 0, 0, "", kDay, "", "", {D}},
      {"scan term 1", 1, 0, 0, 0, "", 0, "BAKER", "", {B1, B2}},
      {"scan terms 1 and 5", 1, 0, 0, 0, "", 0, "A", "JOHN", {A}},
      {"scan term 1 and a term 5 no name has", 1, 0, 0, 0, "", 0, "BAKER", "ZED", {}},
  };
  for (const Case& c : cases) {
    app.RANGE_STATE = c.range;
    app.STOP_NAME_PTR = c.stop;
    if (c.start) f.start_at(c.start);
    app.set.SET_CATEGORY = c.category;
    app.SCAN_AFTER = c.after;
    app.SCAN_ON = *c.term1 ? 1 : 0;
    app.SCAN_IN_NAME = "Y";
    app.SCAN_TERM1 = c.term1;
    app.SCAN_TERM5 = c.term5;
    EXPECT_EQ(f.pass(c.order), c.expected) << c.what;
  }
}

TEST(IoSub, ZipOrderAfterAnEdit) {
  IterFixture f;
  App& app = f.t.app;
  NameRecord r;
  ASSERT_TRUE(app.names_file.get(f.davis, r));
  r.NAM_ZIP = "00001";
  ASSERT_TRUE(app.names_file.put(r));
  const std::vector<std::string> got = f.pass(2);
  ASSERT_FALSE(got.empty());
  EXPECT_EQ(got.front(), f.tag("Davis", f.davis));
}

TEST(IoSub, AStartNameDeletedBeforeThePassStartsItAtItsPlace) {
  IterFixture f;
  App& app = f.t.app;
  f.start_at(f.clark);  // the buffer holds the Start name, as the name list left it
  NameRecord on_file;
  ASSERT_TRUE(app.names_file.get(f.clark, on_file));
  ASSERT_TRUE(app.names_file.remove());  // and then it is gone from the file
  app.RANGE_STATE = RANGE_START;
  const std::vector<std::string> expected{f.tag("Davis", f.davis), f.tag("Evans", f.evans)};
  EXPECT_EQ(f.pass(1), expected);
}

TEST(IoSub, APassThatDeletesWhatItIsGivenSeesEveryName) {
  IterFixture f;
  App& app = f.t.app;
  app.ITER_ORDER = ITER_NAME_ORDER;
  int deleted = 0;
  for (IO_SUB(app); app.ITER_DONE == 0; IO_SUB(app)) {
    ASSERT_TRUE(app.names_file.get(app.names_file.record_number(), app.nam));  // a read in between
    ASSERT_TRUE(app.names_file.remove());
    ++deleted;
  }
  EXPECT_EQ(deleted, 6);
  EXPECT_EQ(app.names_file.count(), 0);
}

TEST(IoSub, TheEndIsReportedAgainAndClearsTheStatus) {
  IterFixture f;
  App& app = f.t.app;
  app.set.SET_CATEGORY = "ZZ";
  app.STATUS_MESSAGE = "Revised 3 Names";
  app.ITER_ORDER = ITER_NAME_ORDER;
  IO_SUB(app);
  EXPECT_EQ(app.ITER_DONE, 1);
  EXPECT_TRUE(app.STATUS_MESSAGE.blank());
  app.STATUS_MESSAGE = "x";
  IO_SUB(app);
  EXPECT_EQ(app.ITER_DONE, 1);
  EXPECT_TRUE(app.STATUS_MESSAGE.blank());
}

}  // namespace
}  // namespace rostella::testing
