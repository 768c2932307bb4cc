// The dialling rule: keypad letters, the digit limit and the choice of prefix.
#include "rules/dial_number.hpp"

#include <gtest/gtest.h>

namespace rostella {
namespace {

TEST(DialNumber, CleaningAndPrefixes) {
  const struct {
    const char* written;
    const char* area;
    const char* dial_long;
    const char* dial_local;
    const char* dialled;
  } cases[] = {
      // Seven digits are a local call whatever the area code.
      {"555-1234", "217", "1", "9,", "9,5551234"},
      {"555-1234", "", "1", "", "5551234"},
      // Ten digits in the own area code: the local prefix and the last seven.
      {"(217) 555-1234", "217", "1", "9,", "9,5551234"},
      // Any other area code: long distance, all ten digits.
      {"(312) 555-1234", "217", "1", "9,", "13125551234"},
      {"(312) 555-1234", "", "9,1", "9,", "9,13125551234"},
      // Letters dial as their keypad digits, lower case too.
      {"1-800-FLOWERS", "217", "", "", "18003569377"},
      {"abc def", "217", "", "8", "8222333"},
      {"PQRS TUV WXY", "217", "", "", "7777888999"},
      // Z has no keypad digit and is dropped with everything else that is not a digit.
      {"555-ZZ12-34", "217", "", "", "5551234"},
      {"  ( ) - ", "217", "1", "9,", "9,"},
      // Only the first 15 digits count; eight or more digits are not a local number.
      {"0044 20 7946 0958 123", "217", "00", "", "00004420794609581"},
      {"2175551234 ext 99", "217", "1", "", "555123439899"},  // "ext" is letters too
  };
  for (const auto& c : cases) {
    SettingsRecord set;
    set.SET_AREA_CODE = c.area;
    set.SET_DIAL_LONG = c.dial_long;
    set.SET_DIAL_LOCAL = c.dial_local;
    EXPECT_EQ(number_to_dial(c.written, set), c.dialled) << c.written;
  }
}

TEST(DialNumber, DigitsStopAtFifteen) {
  EXPECT_EQ(dial_digits("1234567890 1234567890"), "123456789012345");
  EXPECT_EQ(dial_digits(""), "");
}

TEST(CallDuration, NineSecondsForDiallingAndOnAcrossMidnight) {
  const std::int32_t day = 82000;
  EXPECT_EQ(call_duration(day, 3600000, day, 3600000 + 900), 0);
  EXPECT_EQ(call_duration(day, 3600000, day, 3600000 + 900 + 25200), 25200);
  // Started at 23:59:50, ended at 00:04:00 the next day: 4 min 10 s less 9 s.
  EXPECT_EQ(call_duration(day, 8639000, day + 1, 24000), 25000 - 900);
  EXPECT_EQ(call_duration(day, 100, day, 50), -950);
}

TEST(CallDuration, Text) {
  const struct {
    std::int64_t duration;
    const char* text;
  } cases[] = {
      {-950, ""},
      {0, ""},
      {99, ""},
      {100, "Duration: 0:00:01"},
      {25200, "Duration: 0:04:12"},
      {100 * 3600 * 10 + 6100, "Duration:10:01:01"},
      {100LL * 3600 * 150, "Duration:99:59:59"},
  };
  for (const auto& c : cases) EXPECT_EQ(duration_text(c.duration), c.text) << c.duration;
}

}  // namespace
}  // namespace rostella
