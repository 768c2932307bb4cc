/*
 * Checks two entry rules against tables of samples: an area code is blank or a number from 200 to
 * 999, and a device is neither blank nor the console.
 */
#include "rules/setup_checks.hpp"

#include <gtest/gtest.h>

namespace rostella {
namespace {

TEST(SetupChecks, AreaCodeIsBlankOrAThreeDigitNumberFrom200) {
  const struct {
    const char* text;
    bool ok;
  } cases[] = {{"   ", true},  {"200", true},  {"999", true},  {"555", true},  {"199", false},
               {"099", false}, {"20 ", false}, {" 20", false}, {"2O0", false}, {"-99", false}};
  // All three places must be digits, so "20 " and " 20" fail.
  for (const auto& c : cases) EXPECT_EQ(setup_checks::area_code(Text<3>(c.text)), c.ok) << c.text;
}

TEST(SetupChecks, DeviceIsNeitherBlankNorTheConsole) {
  const struct {
    const char* text;
    bool ok;
  } cases[] = {{"LPT1", true}, {"CONFIG.TXT", true}, {"CON.TXT", true}, {"CON::", true}, {"CON", false},
               {"con", false}, {"CON:", false},      {"con:", false},   {"", false}};
  // Case is ignored and one colon after CON is tolerated, so "con:" is refused while "CON::" and
  // "CON.TXT" pass.
  for (const auto& c : cases) EXPECT_EQ(setup_checks::device(Text<20>(c.text)), c.ok) << c.text;
}

}  // namespace
}  // namespace rostella
