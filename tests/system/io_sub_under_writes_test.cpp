// The name iterator while a bulk run deletes or rewrites the names it walks: each selected name
// is delivered exactly once, whatever the run does to it or to its key.
#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

#include "names_support.hpp"
#include "procedures/catalogue.hpp"
#include "system/bulk_run.hpp"

namespace rostella {
namespace {

using testing::add_name;
using testing::TestApp;

constexpr std::int32_t kDay = 80000;

TEST(IoSubUnderWrites, EachSelectedNameOnceWhateverTheRunDoesToIt) {
  using Change = std::function<void(NameRecord&)>;
  const Change keep = [](NameRecord&) {};
  // What the caller reads of the names file itself between two names (from another position):
  // the pass finds its place again.
  using Between = std::function<void(App&)>;
  const Between read_from_the_first = [](App& app) {
    NameRecord r;
    app.names_file.set_before_first(NameKey::Name);
    ASSERT_TRUE(app.names_file.next(r));
  };
  const struct {
    const char* what;
    std::vector<const char*> lasts;  // the names in record order; "A" in front selects them
    bool remove;
    Change change;                   // the rewrite, when not removing
    std::vector<int> expected;       // the delivered names by record number, in order
    std::vector<std::string> after;  // the last names left, in name order
    Between between = {};            // none when empty
  } cases[] = {
      {"a run of equal keys, each deleted",
       {"ABaker", "ABaker", "ABaker", "ABaker"},
       true,
       keep,
       {1, 2, 3, 4},
       {}},
      {"every selected name deleted, among others",
       {"ABaker", "Clark", "AAdams", "ABaker", "Zed", "AEvans"},
       true,
       keep,
       {3, 1, 4, 6},
       {"Clark", "Zed"}},
      {"every selected name deleted, the file read from its first name between",
       {"ABaker", "Clark", "AAdams", "ABaker", "Zed", "AEvans"},
       true,
       keep,
       {3, 1, 4, 6},
       {"Clark", "Zed"},
       read_from_the_first},
      {"a run of equal keys, each rewritten in place",
       {"ABaker", "ABaker", "ABaker"},
       false,
       [](NameRecord& n) { n.NAM_CITY = "Revised"; },
       {1, 2, 3},
       {"ABaker", "ABaker", "ABaker"}},
      {"each rewrite moves the name to a later key",
       {"AAdams", "ABaker", "AClark"},
       false,
       [](NameRecord& n) { n.NAM_LAST = "AZ" + n.NAM_LAST.clipped(); },
       {1, 2, 3},
       {"AZAAdams", "AZABaker", "AZAClark"}},
      {"each rewrite moves the name to an earlier key",
       {"AAdams", "ABaker", "AClark"},
       false,
       [](NameRecord& n) { n.NAM_LAST = "A" + n.NAM_LAST.clipped(); },
       {1, 2, 3},
       {"AAAdams", "AABaker", "AAClark"}},
      {"a rewrite moves each name past the other names",
       {"AAdams", "ABaker"},
       false,
       [](NameRecord& n) { n.NAM_LAST = "Z" + n.NAM_LAST.clipped(); },
       {1, 2},
       {"ZAAdams", "ZABaker"}},
  };
  for (const auto& c : cases) {
    TestApp t;
    App& app = t.app;
    for (const char* last : c.lasts)
      add_name(app, {.first = "Ann", .last = last, .cats = {last[0] == 'A' ? "A" : "B"}, .changed = kDay});
    app.set.SET_CATEGORY = "A";

    std::vector<int> delivered;
    BulkRun run(app, "Test run");
    app.ITER_ORDER = ITER_NAME_ORDER;
    for (IO_SUB(app); app.ITER_DONE == 0 && delivered.size() < 20; IO_SUB(app)) {
      delivered.push_back(app.names_file.record_number());
      FIX_KEYS(app);
      if (c.remove) {
        ASSERT_TRUE(run.remove_name()) << run.error_text();
      } else {
        c.change(app.nam);
        ASSERT_TRUE(run.put(app.nam)) << run.error_text();
      }
      if (c.between) c.between(app);
    }
    ASSERT_TRUE(run.finish());
    EXPECT_EQ(delivered, c.expected) << c.what;

    std::vector<std::string> after;
    NameRecord r;
    app.names_file.set_before_first(NameKey::Name);
    while (app.names_file.next(r)) after.push_back(r.NAM_LAST.clipped());
    EXPECT_EQ(after, c.after) << c.what;
  }
}

}  // namespace
}  // namespace rostella
