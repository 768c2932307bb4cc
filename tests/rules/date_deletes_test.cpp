/*
 * Checks how a range of months to delete becomes one pass, or two when the range runs over the
 * year's end, and how the second pass gets its year. The expected passes are compared whole and in
 * order, the earlier months first.
 */
#include "rules/date_deletes.hpp"

#include <gtest/gtest.h>

#include <vector>

namespace rostella {
namespace {

DeletePass pass(std::string_view from, std::string_view to, std::string_view year) {
  return {Text<2>(from), Text<2>(to), Text<2>(year)};
}

TEST(DateDeletes, ThePassesOfAMonthRange) {
  using P = std::vector<DeletePass>;
  struct Case {
    int from, to;
    const char* year;
    int current;
    P want;
  };
  const Case cases[] = {
      {3, 3, "95", 2026, {pass("03", "03", "95")}},
      {1, 12, "  ", 2026, {pass("01", "12", "  ")}},
      // Over the year's end: January on belongs to the year after.
      {11, 2, "95", 2026, {pass("11", "12", "95"), pass("01", "02", "96")}},
      {11, 2, "99", 2026, {pass("11", "12", "99"), pass("01", "02", "00")}},
      {12, 1, "30", 2026, {pass("12", "12", "30"), pass("01", "01", "31")}},
      {11, 2, "  ", 2026, {pass("11", "12", "  "), pass("01", "02", "  ")}},
  };
  for (const Case& c : cases)
    EXPECT_EQ(delete_passes(static_cast<std::uint8_t>(c.from), static_cast<std::uint8_t>(c.to),
                            Text<2>(c.year), c.current),
              c.want)
        << c.from << ".." << c.to << " " << c.year;
}

// Anything but two digits comes back unchanged, which is why a blank year stays blank in both
// passes of a range such as 11 to 2. The year 99 wraps to 00.
TEST(DateDeletes, TheYearAfter) {
  EXPECT_EQ(next_year(Text<2>("95"), 2026), Text<2>("96"));
  EXPECT_EQ(next_year(Text<2>("99"), 2026), Text<2>("00"));
  EXPECT_EQ(next_year(Text<2>("29"), 2026), Text<2>("30"));
  EXPECT_EQ(next_year(Text<2>("  "), 2026), Text<2>("  "));
  EXPECT_EQ(next_year(Text<2>("9 "), 2026), Text<2>("9 "));
}

}  // namespace
}  // namespace rostella
