// Fixed-width text: N bytes of code page 437, padded on the right with blanks.
// One byte is one character and one screen cell, so every record width holds exactly.
// Below it, the helpers of plain code page 437 strings the screens and the outputs share.
#pragma once

#include <algorithm>
#include <array>
#include <cstddef>
#include <string>
#include <string_view>

namespace rostella {

// a..z turned into A..Z; every other byte is left as it is.
constexpr char upper_of(char c) {
  return c >= 'a' && c <= 'z' ? static_cast<char>(c - 'a' + 'A') : c;
}

// Nothing but blanks (or nothing).
inline bool is_blank(std::string_view s) {
  return s.find_first_not_of(' ') == std::string_view::npos;
}

// The text without its leading and trailing blanks, centred in width characters (the extra
// blank of an odd margin on the right); cut to width when longer.
inline std::string centred(std::string_view text, int width) {
  while (!text.empty() && text.back() == ' ') text.remove_suffix(1);
  while (!text.empty() && text.front() == ' ') text.remove_prefix(1);
  if (static_cast<int>(text.size()) >= width)
    return std::string(text.substr(0, static_cast<std::size_t>(width)));
  const std::size_t left = (static_cast<std::size_t>(width) - text.size()) / 2;
  std::string out(left, ' ');
  out += text;
  out.resize(static_cast<std::size_t>(width), ' ');
  return out;
}

template <std::size_t N>
class Text {
 public:
  static constexpr std::size_t size = N;

  Text() { bytes_.fill(' '); }
  Text(std::string_view s) { assign(s); }  // NOLINT: implicit on purpose, texts are assigned like strings
  template <std::size_t M>
  explicit Text(const Text<M>& other) {
    assign(other.view());
  }

  // Assignment cuts a longer text and pads a shorter one with blanks.
  Text& operator=(std::string_view s) {
    assign(s);
    return *this;
  }
  template <std::size_t M>
  Text& operator=(const Text<M>& other) {
    assign(other.view());
    return *this;
  }

  void assign(std::string_view s) {
    const std::size_t n = std::min(N, s.size());
    std::copy_n(s.data(), n, bytes_.begin());
    std::fill(bytes_.begin() + static_cast<std::ptrdiff_t>(n), bytes_.end(), ' ');
  }

  // All N bytes, blanks included.
  std::string_view view() const { return {bytes_.data(), N}; }
  std::string str() const { return std::string(view()); }

  // The text without its trailing blanks.
  std::string clipped() const {
    std::size_t n = N;
    while (n > 0 && bytes_[n - 1] == ' ') --n;
    return std::string(bytes_.data(), n);
  }
  std::size_t clipped_length() const {
    std::size_t n = N;
    while (n > 0 && bytes_[n - 1] == ' ') --n;
    return n;
  }

  bool blank() const {
    return std::all_of(bytes_.begin(), bytes_.end(), [](char c) { return c == ' '; });
  }
  void clear() { bytes_.fill(' '); }

  // A copy with a..z turned into A..Z; every other byte is left as it is.
  Text upper() const {
    Text t = *this;
    for (char& c : t.bytes_) c = upper_of(c);
    return t;
  }

  // Characters from..from+len-1, counted from 1 as the records describe them.
  std::string_view sub(std::size_t from, std::size_t len) const {
    if (from < 1 || from > N) return {};
    return view().substr(from - 1, len);
  }
  // Overwrites characters from..from+len-1 (counted from 1) with s, cut or padded to len.
  void set_sub(std::size_t from, std::size_t len, std::string_view s) {
    if (from < 1 || from > N) return;
    len = std::min(len, N - (from - 1));
    for (std::size_t i = 0; i < len; ++i) bytes_[from - 1 + i] = i < s.size() ? s[i] : ' ';
  }

  char& operator[](std::size_t i) { return bytes_[i]; }  // 0-based
  char operator[](std::size_t i) const { return bytes_[i]; }
  char* data() { return bytes_.data(); }
  const char* data() const { return bytes_.data(); }

  bool operator==(const Text&) const = default;
  bool operator==(std::string_view s) const { return *this == Text(s); }

 private:
  std::array<char, N> bytes_;
};

}  // namespace rostella
