// The revision of the eight category slots: the first matching slot only, gaps kept, a full name
// left alone.
#include "rules/category_slots.hpp"

#include <gtest/gtest.h>

#include <string>

namespace rostella {
namespace {

// Eight slots written as "A|B||C": the codes in order, blank slots empty; fewer than eight are
// padded with blanks.
std::array<Text<4>, 8> slots(const std::string& s) {
  std::array<Text<4>, 8> out;
  std::size_t i = 0, from = 0;
  for (;;) {
    const std::size_t bar = s.find('|', from);
    out[i++] = s.substr(from, bar == std::string::npos ? std::string::npos : bar - from);
    if (bar == std::string::npos || i == out.size()) break;
    from = bar + 1;
  }
  return out;
}

TEST(CategorySlots, Revisions) {
  const struct {
    const char* what;
    const char* before;
    const char* remove;
    const char* add;
    const char* after;
    bool changed;
  } cases[] = {
      {"A in slots 2 and 5: only slot 2 takes B", "X|A|Y|Z|A", "A", "B", "X|B|Y|Z|A", true},
      {"remove A, add blank: the gap stays", "X|A|Y", "A", "", "X||Y", true},
      {"a name without A", "X|Y", "A", "B", "X|Y", false},
      {"blank remove: B into the first blank slot", "X||Y", "", "B", "X|B|Y", true},
      {"blank remove on an empty name: slot 1", "", "", "B", "B", true},
      {"blank remove, all eight full: unchanged", "A|B|C|D|E|F|G|H", "", "Z", "A|B|C|D|E|F|G|H", false},
      {"blank remove on a name that has B already: B again", "B", "", "B", "B|B", true},
      {"A only in the eighth slot", "|||||||A", "A", "C", "|||||||C", true},
      {"codes compare whole, not as prefixes", "AB|A", "A", "C", "AB|C", true},
  };
  for (const auto& c : cases) {
    std::array<Text<4>, 8> s = slots(c.before);
    EXPECT_EQ(revise_category_slots(s, Text<4>(c.remove), Text<4>(c.add)), c.changed) << c.what;
    EXPECT_EQ(s, slots(c.after)) << c.what;
  }
}

}  // namespace
}  // namespace rostella
