#include "platform/cp437.hpp"

#include <gtest/gtest.h>

#include <cstdint>
#include <optional>
#include <set>

namespace rostella {
namespace {

TEST(Cp437, EveryByteHasItsOwnGlyphAndComesBack) {
  std::set<char32_t> seen;
  std::string all;
  for (int b = 0; b < 256; ++b) {
    const char32_t u = cp437_to_unicode(static_cast<unsigned char>(b));
    EXPECT_TRUE(seen.insert(u).second) << "byte " << b << " shares its glyph";
    const auto back = unicode_to_cp437(u);
    ASSERT_TRUE(back.has_value()) << b;
    EXPECT_EQ(*back, b);
    all.push_back(static_cast<char>(b));
  }
  const std::string utf8 = cp437_to_utf8(all);
  EXPECT_TRUE(is_valid_utf8(utf8));
  const Cp437Conversion c = utf8_to_cp437(utf8);
  EXPECT_TRUE(c.exact());
  EXPECT_EQ(c.text, all);
}

TEST(Cp437, GlyphsTheScreensDrawWith) {
  // The Enter symbol, arrows, frames and blocks.
  EXPECT_EQ(cp437_to_utf8("\x11\xC4\xD9"), "\u25C4\u2500\u2518");
  EXPECT_EQ(cp437_to_utf8("\x18\x19\x1A\x1B\x10"), "\u2191\u2193\u2192\u2190\u25BA");
  EXPECT_EQ(cp437_to_utf8("\xC9\xCD\xBB\xBA\xC8\xBC"), "\u2554\u2550\u2557\u2551\u255A\u255D");
  EXPECT_EQ(cp437_to_utf8("\xDA\xBF\xC0\xB3\xDB\xB0\xB1\xB2"),
            "\u250C\u2510\u2514\u2502\u2588\u2591\u2592\u2593");
  EXPECT_EQ(cp437_to_utf8("Caf\x82 M\x81ller \x9C\xE1\xF8"), "Caf\u00E9 M\u00FCller \u00A3\u00DF\u00B0");
  EXPECT_EQ(cp437_to_utf8("\x7F\xFF"), "\u2302\u00A0");
}

TEST(Cp437, Utf8WithCharactersTheCodePageLacksIsReported) {
  const Cp437Conversion c = utf8_to_cp437("A\u20ACB\u4E2DC");  // euro sign, a CJK character
  EXPECT_EQ(c.text, "A?B?C");
  EXPECT_EQ(c.unmappable, 2u);
  EXPECT_TRUE(c.valid_utf8);
  EXPECT_FALSE(c.exact());

  EXPECT_EQ(unicode_to_cp437(U'\u03B2'), 0xE1);  // beta is typed for the sharp s glyph
  EXPECT_FALSE(unicode_to_cp437(U'\n').has_value());
}

TEST(Cp437, TextFromOutsideComesAsTheNearestLetter) {
  struct Case {
    char32_t in;
    int out;  // the code page byte; -1: nothing near, left out
  };
  const Case cases[] = {
      {U'\u00F1', 0xA4},  // n-tilde is in the code page: itself
      {U'\u00E9', 0x82},
      {U'A', 'A'},
      {U'\u017A', 'z'},   // z-acute: the letter it is built on
      {U'\u0104', 'A'},   // A-ogonek
      {U'\u01D6', 0x81},  // u-diaeresis-macron: built on u-diaeresis, which the code page has
      {U'\u1EA0', 'A'},   // A with dot below, from the extended block
      {U'\u03AC', 0xE0},  // Greek alpha with tonos: the code page's alpha
      {U'\u0141', 'L'},   // L-stroke, o-stroke, d-stroke: no decomposition, drawn from the letter
      {U'\u0142', 'l'},
      {U'\u00F8', 'o'},
      {U'\u00D8', 'O'},
      {U'\u0111', 'd'},
      {U'\u01FF', 'o'},   // o-stroke-acute: built on o-stroke
      {U'\u2019', '\''},  // typographic apostrophe, quotes and dash
      {U'\u201C', '"'},
      {U'\u2013', '-'},
      {U'\u00A0', ' '},  // the no-break space is a blank, not the code
                         // page's 0xFF
      {U'\u20AC', -1},   // euro sign
      {U'\u2713', -1},   // check mark
      {U'\u0153', -1},   // oe ligature: two letters, none near
      {U'\u0439', -1},   // Cyrillic short i: built on a letter the code page lacks too
      {U'\u2260', -1},   // not-equal is built on '=' but is no letter
      {U'\u263A', -1},   // the code page's glyph for byte 0x01 is no text
      {U'\n', -1},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(static_cast<std::uint32_t>(c.in));
    const auto got = cp437_nearest(c.in);
    if (c.out < 0)
      EXPECT_FALSE(got.has_value());
    else
      EXPECT_EQ(got, std::optional<unsigned char>(static_cast<unsigned char>(c.out)));
  }
}

TEST(Cp437, MalformedUtf8IsNeverStoredHalf) {
  const char* bad[] = {"\xC3", "\xC0\xAF", "\xED\xA0\x80", "\xF4\x90\x80\x80", "\x80", "\xE2\x94"};
  for (const char* s : bad) {
    EXPECT_FALSE(is_valid_utf8(s)) << s;
    const Cp437Conversion c = utf8_to_cp437(std::string("x") + s + "y");
    EXPECT_FALSE(c.valid_utf8);
    EXPECT_GT(c.malformed, 0u);
    EXPECT_EQ(c.text.front(), 'x');
    EXPECT_EQ(c.text.back(), 'y');
    for (char ch : c.text.substr(1, c.text.size() - 2)) EXPECT_EQ(ch, '?');
  }
}

}  // namespace
}  // namespace rostella
