#include "rules/setup_checks.hpp"

#include <gtest/gtest.h>

namespace rostella {
namespace {

TEST(SetupChecks, AreaCodeIsBlankOrAThreeDigitNumberFrom200) {
  const struct {
    const char* text;
    bool ok;
  } cases[] = {{"   ", true}, {"200", true}, {"999", true}, {"555", true}, {"199", false},
               {"099", false}, {"20 ", false}, {" 20", false}, {"2O0", false}, {"-99", false}};
  for (const auto& c : cases) EXPECT_EQ(setup_checks::area_code(Text<3>(c.text)), c.ok) << c.text;
}

TEST(SetupChecks, DeviceIsNeitherBlankNorTheConsole) {
  EXPECT_TRUE(setup_checks::device(Text<20>("LPT1")));
  EXPECT_TRUE(setup_checks::device(Text<20>("CONFIG.TXT")));
  EXPECT_FALSE(setup_checks::device(Text<20>("CON")));
  EXPECT_FALSE(setup_checks::device(Text<20>("con")));
  EXPECT_FALSE(setup_checks::device(Text<20>("")));
}

}  // namespace
}  // namespace rostella
