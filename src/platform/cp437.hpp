// Code page 437 <-> Unicode: the 256 glyphs of the PC character set (including the low glyphs
// 0x01-0x1F such as the arrows and 0x7F), and conversions between CP437 byte strings and UTF-8.
// Byte 0x00 maps to U+0000; every other byte maps to the glyph the PC screen shows for it.
#pragma once

#include <cstddef>
#include <optional>
#include <string>
#include <string_view>

namespace rostella {

// The Unicode character the PC screen shows for byte b.
char32_t cp437_to_unicode(unsigned char b);

// The CP437 byte for a Unicode character, or nothing when code page 437 has no such glyph.
std::optional<unsigned char> unicode_to_cp437(char32_t c);

// The code page 437 byte that stands nearest for a character coming from outside the program
// (a paste; an imported file): the character itself when the code page has it; else the letter
// its canonical decomposition is built on (ź z, ǎ a, ǖ ü); for the Latin letters that Unicode
// does not decompose, the letter they are drawn from (Ł L, ø o, đ d); the typographic quotes
// and dashes as ' " -, and a no-break space as a blank. Only text bytes (0x20..0xFE) come out:
// nothing for the rest (€, ✓, a control character, the code page's drawing glyphs below 0x20).
std::optional<unsigned char> cp437_nearest(char32_t c);

// A CP437 byte string as UTF-8.
std::string cp437_to_utf8(std::string_view cp437);

// Result of turning UTF-8 into CP437: the bytes, with `replacement` in place of every character
// code page 437 lacks (counted in `unmappable`) and of every malformed UTF-8 sequence
// (`valid_utf8` false, counted in `malformed`).
struct Cp437Conversion {
  std::string text;
  std::size_t unmappable = 0;
  std::size_t malformed = 0;
  bool valid_utf8 = true;
  bool exact() const { return unmappable == 0 && malformed == 0; }
};
Cp437Conversion utf8_to_cp437(std::string_view utf8, char replacement = '?');
// The same bytes written into out, at most width of them (the rest of utf8 is not read); how many
// were written. For the store's reads, which fill fixed-width fields without the heap.
std::size_t utf8_to_cp437(std::string_view utf8, char* out, std::size_t width, char replacement = '?');

// Whether s is well-formed UTF-8 (no overlongs, no surrogates, nothing above U+10FFFF).
bool is_valid_utf8(std::string_view s);

// Decodes one UTF-8 character at s[pos]; advances pos. Returns nothing (and advances by one
// byte) on a malformed sequence. Used by the terminal's input decoder too.
std::optional<char32_t> decode_utf8(std::string_view s, std::size_t& pos);

// Appends c as UTF-8.
void append_utf8(std::string& out, char32_t c);

}  // namespace rostella
