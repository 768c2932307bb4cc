// Small helpers shared by the end-to-end tests.
#pragma once

#include <algorithm>
#include <string>
#include <vector>

namespace rostella::e2e {

// Characters from..from+len-1 (1-based, counted in characters, not bytes) of a UTF-8 row,
// padded with blanks past its end.
inline std::string cols(const std::string& row, int from, int len) {
  std::string out;
  int col = 0;
  for (size_t i = 0; i < row.size();) {
    const unsigned char c = static_cast<unsigned char>(row[i]);
    const size_t n = c < 0x80 ? 1 : c < 0xE0 ? 2 : c < 0xF0 ? 3 : 4;
    ++col;
    if (col >= from && col < from + len) out.append(row, i, n);
    i += n;
  }
  for (int c = std::max(col + 1, from); c < from + len; ++c) out += ' ';
  return out;
}

inline bool contains(const std::vector<std::string>& screen, const std::string& text) {
  for (const auto& line : screen)
    if (line.find(text) != std::string::npos) return true;
  return false;
}

}  // namespace rostella::e2e
