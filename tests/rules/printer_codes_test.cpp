// The code notation and the sequences of each printer type, written out from the printer manual
// tables byte for byte.
#include "rules/printer_codes.hpp"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace rostella {
namespace {

std::string padded(std::string s) {
  s.resize(20, ' ');
  return s;
}

TEST(PrseSub, DecodesTheNotation) {
  struct Case {
    const char* code;
    std::string bytes;  // before the blank fill
  } cases[] = {
      {"<27>E",
       "\x1b"
       "E"},
      {"<0027>", "\x02"},   // three digits are kept: 002
      {"< 2 7 >", "\x1b"},  // blanks inside the brackets are skipped
      {"<15>", "\x0f"},
      {"AB C", "ABC"},  // and outside them
      {"A>B", "A>B"},   // ">" outside a number is a character
      {"<27>E<15",
       "\x1b"
       "E"},                   // a number left open at the end is dropped
      {"<300>", ""},           // above 255: nothing for it ...
      {"<300>E", "E"},         // ... and the rest goes on
      {"<2x>A<27>", "A\x1b"},  // not decimal: nothing for it
      {"<>B", "B"},
      {"<1234>", "{"},  // 123
      {"<32>A", "A"},   // a blank is dropped by what follows it
      {"<0>", std::string(1, '\0')},
      {"<27>(s16.66H<27>&l6DX", "\x1b(s16.66H\x1b&l6D"},  // 21 characters: the 21st is not read
  };
  for (const Case& c : cases) {
    EXPECT_EQ(PRSE_SUB(Text<20>(c.code)).str(), padded(c.bytes)) << c.code;
  }
}

TEST(PrinterCodes, EachTypeAndOccasion) {
  using O = PrinterOccasion;
  using V = std::vector<std::string>;
  const CustomCodes custom{Text<20>("<27>0"), Text<20>("<27>(s17H")};
  const std::string c_compress = padded("\x1b(s17H");
  const std::string c_8lpi = padded(
      "\x1b"
      "0");
  struct Case {
    O when;
    V t1, t2, t3, t4;
  } cases[] = {
      {O::LabelsCompressedOn, {"\x1b\x0f"}, {}, {"\x0f"}, {c_compress}},
      {O::LabelsCompressedOff, {"\x12"}, {"\x12"}, {"\x12"}, {}},
      {O::LabelsLaserStart,
       {"\x1b(s16.66H", "\x1b&l6D"},
       {"\x1b(s16.66H", "\x1b&l6D"},
       {"\x1b(s16.66H", "\x1b&l6D"},
       {c_compress}},
      {O::LabelsLaserEnd, {"\x1b(s10H"}, {"\x1b(s10H"}, {"\x1b(s10H"}, {}},
      {O::EnvelopeStart, {}, {"\x1b&l1O"}, {}, {}},
      {O::EnvelopeEnd, {}, {"\x1b&l0O"}, {}, {}},
      {O::CalendarStart,
       {"\x1b\x0f"},
       {"\x1b(10U", "\x1b&l8D", "\x1b(s16.66H"},
       {"\x1b"
        "0",
        "\x0f"},
       {c_8lpi, c_compress}},
      {O::CalendarEnd,
       {"\x1b\x12"},
       {"\x1b(s10H", "\x1b(8U", "\x1b&l6D"},
       {"\x1b"
        "2",
        "\x12"},
       {}},
  };
  for (const Case& c : cases) {
    const int i = static_cast<int>(c.when);
    EXPECT_EQ(printer_codes(c.when, 1, custom), c.t1) << i;
    EXPECT_EQ(printer_codes(c.when, 2, custom), c.t2) << i;
    EXPECT_EQ(printer_codes(c.when, 3, custom), c.t3) << i;
    EXPECT_EQ(printer_codes(c.when, 4, custom), c.t4) << i;
    EXPECT_TRUE(printer_codes(c.when, 0, custom).empty());
    EXPECT_TRUE(printer_codes(c.when, 5, custom).empty());
  }
  // Type 4 with blank custom codes still sends its lines: 20 blanks each.
  EXPECT_EQ(printer_codes(O::LabelsCompressedOn, 4, CustomCodes{}), V{std::string(20, ' ')});
  EXPECT_EQ(control_field_width(O::EnvelopeStart), 11);
  EXPECT_EQ(control_field_width(O::EnvelopeEnd), 11);
  EXPECT_EQ(control_field_width(O::CalendarStart), 20);
}

}  // namespace
}  // namespace rostella
