/*
 * Each call appends a fixed number of bytes, so keys built from several calls compare part by
 * part.
 */
#include "data/key_bytes.hpp"

namespace rostella {

void append_key_text(std::string& out, std::string_view s, std::size_t len) {
  for (std::size_t i = 0; i < len; ++i) {
    auto b = static_cast<unsigned char>(i < s.size() ? s[i] : ' ');
    // 0x1F can move up to 0x20 because the blank has left it for 0x00.
    if (b == ' ')
      b = 0x00;
    else if (b < 0x20)
      b = static_cast<unsigned char>(b + 1);
    else if (b >= 'a' && b <= 'z')
      b = static_cast<unsigned char>(b - 'a' + 'A');
    out.push_back(static_cast<char>(b));
  }
}

void append_key_int(std::string& out, std::int32_t v) {
  // -1 gives 7FFFFFFF and 0 gives 80000000, so negatives sort first.
  const std::uint32_t u = static_cast<std::uint32_t>(v) ^ 0x80000000u;
  out.push_back(static_cast<char>(u >> 24));
  out.push_back(static_cast<char>((u >> 16) & 0xFF));
  out.push_back(static_cast<char>((u >> 8) & 0xFF));
  out.push_back(static_cast<char>(u & 0xFF));
}

}  // namespace rostella
