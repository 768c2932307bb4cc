/*
 * Converts between code page 437 bytes and Unicode in both directions. Bytes outside printable
 * ASCII index two glyph arrays; the way back is a binary search of a table sorted from those same
 * arrays on first use, so the two directions cannot drift apart. UTF-8 input passes through one
 * strict decoder, and each decoded character is then looked up in that table. Both utf8_to_cp437
 * overloads share a single loop and differ in where the bytes go and when they stop. cp437_nearest
 * tries the exact mapping before it falls back to related letters and plain punctuation.
 */
#include "platform/cp437.hpp"

#include <algorithm>
#include <array>
#include <cstdint>
#include <iterator>
#include <utility>

namespace rostella {
namespace {

// The glyphs of bytes 0x00-0x1F and 0x7F-0xFF; 0x20-0x7E are ASCII.
constexpr std::array<char32_t, 32> low_glyphs = {
    0x0000, 0x263A, 0x263B, 0x2665, 0x2666, 0x2663, 0x2660, 0x2022,  // 00-07
    0x25D8, 0x25CB, 0x25D9, 0x2642, 0x2640, 0x266A, 0x266B, 0x263C,  // 08-0F
    0x25BA, 0x25C4, 0x2195, 0x203C, 0x00B6, 0x00A7, 0x25AC, 0x21A8,  // 10-17
    0x2191, 0x2193, 0x2192, 0x2190, 0x221F, 0x2194, 0x25B2, 0x25BC,  // 18-1F
};

constexpr std::array<char32_t, 129> high_glyphs = {
    0x2302,                                                          // 7F
    0x00C7, 0x00FC, 0x00E9, 0x00E2, 0x00E4, 0x00E0, 0x00E5, 0x00E7,  // 80-87
    0x00EA, 0x00EB, 0x00E8, 0x00EF, 0x00EE, 0x00EC, 0x00C4, 0x00C5,  // 88-8F
    0x00C9, 0x00E6, 0x00C6, 0x00F4, 0x00F6, 0x00F2, 0x00FB, 0x00F9,  // 90-97
    0x00FF, 0x00D6, 0x00DC, 0x00A2, 0x00A3, 0x00A5, 0x20A7, 0x0192,  // 98-9F
    0x00E1, 0x00ED, 0x00F3, 0x00FA, 0x00F1, 0x00D1, 0x00AA, 0x00BA,  // A0-A7
    0x00BF, 0x2310, 0x00AC, 0x00BD, 0x00BC, 0x00A1, 0x00AB, 0x00BB,  // A8-AF
    0x2591, 0x2592, 0x2593, 0x2502, 0x2524, 0x2561, 0x2562, 0x2556,  // B0-B7
    0x2555, 0x2563, 0x2551, 0x2557, 0x255D, 0x255C, 0x255B, 0x2510,  // B8-BF
    0x2514, 0x2534, 0x252C, 0x251C, 0x2500, 0x253C, 0x255E, 0x255F,  // C0-C7
    0x255A, 0x2554, 0x2569, 0x2566, 0x2560, 0x2550, 0x256C, 0x2567,  // C8-CF
    0x2568, 0x2564, 0x2565, 0x2559, 0x2558, 0x2552, 0x2553, 0x256B,  // D0-D7
    0x256A, 0x2518, 0x250C, 0x2588, 0x2584, 0x258C, 0x2590, 0x2580,  // D8-DF
    0x03B1, 0x00DF, 0x0393, 0x03C0, 0x03A3, 0x03C3, 0x00B5, 0x03C4,  // E0-E7
    0x03A6, 0x0398, 0x03A9, 0x03B4, 0x221E, 0x03C6, 0x03B5, 0x2229,  // E8-EF
    0x2261, 0x00B1, 0x2265, 0x2264, 0x2320, 0x2321, 0x00F7, 0x2248,  // F0-F7
    0x00B0, 0x2219, 0x00B7, 0x221A, 0x207F, 0x00B2, 0x25A0, 0x00A0,  // F8-FF
};

// Unicode characters that are commonly typed for a glyph of the code page under another name.
constexpr std::array<std::pair<char32_t, unsigned char>, 6> aliases = {{
    {0x03B2, 0xE1},  // Greek beta -> sharp s, which the code page uses for both
    {0x03BC, 0xE6},  // Greek mu -> micro sign
    {0x2126, 0xEA},  // ohm sign -> omega
    {0x2211, 0xE4},  // n-ary summation -> sigma
    {0x2205, 0xED},  // empty set -> phi
    {0x2208, 0xEE},  // element of -> epsilon
}};

// Pairs of character and byte in order of character. There is room for the 161 bytes outside
// 0x20-0x7E (256 - 95) and the 6 aliases, 167 in all, so a new alias enlarges it without another
// edit.
struct ReverseTable {
  std::array<std::pair<char32_t, unsigned char>, 256 - 95 + aliases.size()> entries{};
  ReverseTable() {
    std::size_t n = 0;
    for (unsigned b = 0; b < 256; ++b) {
      if (b >= 0x20 && b < 0x7F) continue;
      entries[n++] = {cp437_to_unicode(static_cast<unsigned char>(b)), static_cast<unsigned char>(b)};
    }
    for (const auto& a : aliases) entries[n++] = a;
    std::sort(entries.begin(), entries.end());
  }
};

const ReverseTable& reverse_table() {
  // Built at the first look-up; the language runs this initialisation once even if several threads
  // arrive together.
  static const ReverseTable t;
  return t;
}

// Letters the code page lacks -> the code page letter they are built on, sorted.
constexpr std::pair<char32_t, unsigned char> letters[] = {
#include "platform/cp437_letters.inc"
};

// Punctuation that text from elsewhere uses in place of the plain forms.
constexpr std::pair<char32_t, unsigned char> punctuation[] = {
    {0x2010, '-'},  {0x2011, '-'},  {0x2012, '-'},  {0x2013, '-'},  {0x2014, '-'}, {0x2015, '-'},
    {0x2018, '\''}, {0x2019, '\''}, {0x201A, '\''}, {0x201B, '\''}, {0x201C, '"'}, {0x201D, '"'},
    {0x201E, '"'},  {0x201F, '"'},  {0x2032, '\''}, {0x2033, '"'},  {0x2212, '-'},
};

constexpr bool by_code(const std::pair<char32_t, unsigned char>& a,
                       const std::pair<char32_t, unsigned char>& b) {
  return a.first < b.first;
}
// find_in searches by halves, so an entry out of order could be missed without a sign; these
// checks make it a compile error.
static_assert(std::is_sorted(std::begin(letters), std::end(letters), by_code));
static_assert(std::is_sorted(std::begin(punctuation), std::end(punctuation), by_code));

template <std::size_t N>
std::optional<unsigned char> find_in(const std::pair<char32_t, unsigned char> (&table)[N], char32_t c) {
  const auto* it = std::lower_bound(std::begin(table), std::end(table), c,
                                    [](const auto& e, char32_t v) { return e.first < v; });
  if (it != std::end(table) && it->first == c) return it->second;
  return std::nullopt;
}

}  // namespace

char32_t cp437_to_unicode(unsigned char b) {
  if (b < 0x20) return low_glyphs[b];
  if (b < 0x7F) return b;
  // 0x7F is index 0 and 0xFF is index 128, the last of the 129 glyphs.
  return high_glyphs[b - 0x7F];
}

// Control characters such as newline (U+000A) give nothing, because byte 0x0A stands for the glyph
// U+25D9. U+0000 does give byte 0, so callers must test whether there is a result, not whether the
// byte is nonzero.
std::optional<unsigned char> unicode_to_cp437(char32_t c) {
  if (c >= 0x20 && c < 0x7F) return static_cast<unsigned char>(c);
  const auto& e = reverse_table().entries;
  // Pairs compare by character and then byte; with 0 as the byte, the search cannot step past an
  // entry for c.
  auto it = std::lower_bound(e.begin(), e.end(), std::pair<char32_t, unsigned char>{c, 0});
  if (it != e.end() && it->first == c) return it->second;
  return std::nullopt;
}

std::optional<unsigned char> cp437_nearest(char32_t c) {
  // This must precede the exact look-up, which would turn U+00A0 into byte 0xFF rather than a
  // blank.
  if (c == 0x00A0 || c == 0x2007 || c == 0x202F) return ' ';  // the no-break spaces
  // A glyph below 0x20 is a match but not text: U+2192 gives 0x1A, is refused here and goes on to
  // the tables below. Aliases are accepted, so Greek beta gives 0xE1.
  if (const auto b = unicode_to_cp437(c); b && *b >= 0x20 && *b != 0xFF) return b;
  if (const auto b = find_in(letters, c)) return b;
  return find_in(punctuation, c);
}

void append_utf8(std::string& out, char32_t c) {
  if (c < 0x80) {
    out.push_back(static_cast<char>(c));
  } else if (c < 0x800) {
    out.push_back(static_cast<char>(0xC0 | (c >> 6)));
    out.push_back(static_cast<char>(0x80 | (c & 0x3F)));
  } else if (c < 0x10000) {
    // U+2502, the glyph of byte 0xB3, comes out as E2 94 82: the top 4 bits, then two groups of 6.
    out.push_back(static_cast<char>(0xE0 | (c >> 12)));
    out.push_back(static_cast<char>(0x80 | ((c >> 6) & 0x3F)));
    out.push_back(static_cast<char>(0x80 | (c & 0x3F)));
  } else {
    out.push_back(static_cast<char>(0xF0 | (c >> 18)));
    out.push_back(static_cast<char>(0x80 | ((c >> 12) & 0x3F)));
    out.push_back(static_cast<char>(0x80 | ((c >> 6) & 0x3F)));
    out.push_back(static_cast<char>(0x80 | (c & 0x3F)));
  }
}

std::string cp437_to_utf8(std::string_view cp437) {
  std::string out;
  out.reserve(cp437.size());
  for (char ch : cp437) {
    const auto b = static_cast<unsigned char>(ch);
    if (b >= 0x20 && b < 0x7F)
      out.push_back(ch);
    else
      append_utf8(out, cp437_to_unicode(b));
  }
  return out;
}

// The caller must pass pos < s.size(), as the first byte is read unchecked. Every failure moves
// pos by a single byte, so decoding picks up again at the next good character: E2 82 41 fails
// twice and then yields 'A'.
std::optional<char32_t> decode_utf8(std::string_view s, std::size_t& pos) {
  const auto at = [&](std::size_t i) { return static_cast<unsigned char>(s[i]); };
  const unsigned char b0 = at(pos);
  if (b0 < 0x80) {
    ++pos;
    return b0;
  }
  int len = 0;
  char32_t c = 0;
  // The smallest value that needs this length; anything lower is an overlong form. C0 AF decodes
  // to 0x2F, below 0x80, and is refused.
  char32_t min = 0;
  if ((b0 & 0xE0) == 0xC0) {
    len = 2, c = b0 & 0x1F, min = 0x80;
  } else if ((b0 & 0xF0) == 0xE0) {
    len = 3, c = b0 & 0x0F, min = 0x800;
  } else if ((b0 & 0xF8) == 0xF0) {
    len = 4, c = b0 & 0x07, min = 0x10000;
  } else {
    ++pos;
    return std::nullopt;
  }
  // Checked before the loop so that a sequence cut off by the end of s is not read past it.
  if (pos + static_cast<std::size_t>(len) > s.size()) {
    ++pos;
    return std::nullopt;
  }
  for (int i = 1; i < len; ++i) {
    const unsigned char b = at(pos + static_cast<std::size_t>(i));
    if ((b & 0xC0) != 0x80) {
      ++pos;
      return std::nullopt;
    }
    // E2 82 AC builds up as 0x2, 0x82, 0x20AC.
    c = (c << 6) | (b & 0x3F);
  }
  if (c < min || c > 0x10FFFF || (c >= 0xD800 && c <= 0xDFFF)) {
    ++pos;
    return std::nullopt;
  }
  pos += static_cast<std::size_t>(len);
  return c;
}

bool is_valid_utf8(std::string_view s) {
  std::size_t pos = 0;
  // Decoding advances on failure and success alike, so the loop ends; an empty string counts as
  // valid.
  while (pos < s.size())
    if (!decode_utf8(s, pos)) return false;
  return true;
}

namespace {

// How a byte came about: exact includes the aliases, malformed stands for one undecodable input
// byte, and unmappable for a well-formed character without a glyph.
enum class Byte { exact, malformed, unmappable };

// The one decoder of both conversions: gives each CP437 byte of utf8 to emit(byte, kind) and
// stops early when emit returns false.
template <class Emit>
void each_cp437(std::string_view utf8, char replacement, Emit&& emit) {
  std::size_t pos = 0;
  while (pos < utf8.size()) {
    const auto b = static_cast<unsigned char>(utf8[pos]);
    // Printable ASCII is the same in both encodings and skips the decoder and the table.
    if (b >= 0x20 && b < 0x7F) {
      if (!emit(utf8[pos++], Byte::exact)) return;
      continue;
    }
    const auto c = decode_utf8(utf8, pos);
    bool more = true;
    if (!c)
      more = emit(replacement, Byte::malformed);
    else if (const auto m = unicode_to_cp437(*c))
      more = emit(static_cast<char>(*m), Byte::exact);
    else
      more = emit(replacement, Byte::unmappable);
    if (!more) return;
  }
}

}  // namespace

Cp437Conversion utf8_to_cp437(std::string_view utf8, char replacement) {
  Cp437Conversion r;
  // Each output byte uses up at least one input byte, so the text never outgrows this.
  r.text.reserve(utf8.size());
  each_cp437(utf8, replacement, [&](char ch, Byte kind) {
    if (kind == Byte::malformed) {
      r.valid_utf8 = false;
      ++r.malformed;
    } else if (kind == Byte::unmappable) {
      ++r.unmappable;
    }
    r.text.push_back(ch);
    return true;
  });
  return r;
}

std::size_t utf8_to_cp437(std::string_view utf8, char* out, std::size_t width, char replacement) {
  std::size_t n = 0;
  // The callback writes before it compares n with width, so a width of zero has to be turned away
  // first. Nothing is padded or terminated; the caller goes by the returned count.
  if (width == 0) return 0;
  each_cp437(utf8, replacement, [&](char ch, Byte) {
    out[n++] = ch;
    return n < width;
  });
  return n;
}

}  // namespace rostella
