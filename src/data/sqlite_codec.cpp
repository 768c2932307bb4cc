#include "data/sqlite_codec.hpp"

#include <algorithm>
#include <cstdint>
#include <cstring>

#include "platform/cp437.hpp"

namespace rostella {
namespace {

// Eight bytes at a time: a text field is mostly a short text and then blanks.
std::uint64_t eight_at(const char* p) {
  std::uint64_t w;
  std::memcpy(&w, p, sizeof w);
  return w;
}
constexpr std::uint64_t kEach(unsigned char b) {
  return 0x0101010101010101ULL * b;
}

// Plain ASCII is the same in code page 437 and UTF-8: most texts skip the conversion.
bool plain_ascii(std::string_view s) {
  std::size_t i = 0;
  // The lowest byte of w below 0x20 or above 0x7E sets a high bit: its own (0x80 and over), or
  // that of the byte less 0x20 (below 0x20) or plus 1 (0x7F); the bytes under it, all plain, carry
  // nothing into it. A higher byte may set one too: the eight bytes are then looked at one by one.
  for (; i + 8 <= s.size(); i += 8) {
    const std::uint64_t w = eight_at(s.data() + i);
    if (((w | (w - kEach(0x20)) | (w + kEach(0x01))) & kEach(0x80)) != 0) break;
  }
  for (; i < s.size(); ++i)
    if (static_cast<unsigned char>(s[i]) < 0x20 || static_cast<unsigned char>(s[i]) > 0x7E) return false;
  return true;
}

std::string_view without_trailing_blanks(std::string_view s) {
  std::size_t n = s.size();
  while (n >= 8 && eight_at(s.data() + n - 8) == kEach(' ')) n -= 8;
  while (n > 0 && s[n - 1] == ' ') --n;
  return s.substr(0, n);
}

std::string_view column_text(sqlite3_stmt* s, int c) {
  const auto* p = reinterpret_cast<const char*>(sqlite3_column_text(s, c));
  return p ? std::string_view(p, static_cast<std::size_t>(sqlite3_column_bytes(s, c))) : std::string_view();
}

// Fills width bytes from UTF-8 text, cut or padded with blanks. Most texts are plain ASCII, the
// same bytes in code page 437: copied straight in up to the first other byte, the rest decoded
// into the field in place.
void set_from_utf8(char* out, std::size_t width, std::string_view u) {
  const std::size_t n = std::min(width, u.size());
  std::size_t i = 0;
  for (; i < n; ++i) {
    const auto b = static_cast<unsigned char>(u[i]);
    if (b < 0x20 || b > 0x7E) break;
    out[i] = u[i];
  }
  if (i < n) i += utf8_to_cp437(u.substr(i), out + i, width - i);
  std::memset(out + i, ' ', width - i);
}

}  // namespace

int bind_text_field(sqlite3_stmt* s, int i, std::string_view cp437) {
  const std::string_view v = without_trailing_blanks(cp437);
  if (plain_ascii(v)) return sqlite3_bind_text(s, i, v.data(), static_cast<int>(v.size()), SQLITE_STATIC);
  const std::string u = cp437_to_utf8(v);
  return sqlite3_bind_text(s, i, u.data(), static_cast<int>(u.size()), SQLITE_TRANSIENT);
}

int bind_field(sqlite3_stmt* s, int i, std::uint8_t v) {
  return sqlite3_bind_int(s, i, v);
}
int bind_field(sqlite3_stmt* s, int i, std::int32_t v) {
  return sqlite3_bind_int(s, i, v);
}

int bind_field(sqlite3_stmt* s, int i, const NoteLines& notes) {
  std::string all;
  std::size_t keep = 0;  // lines up to the last non-blank one
  for (std::size_t l = 0; l < notes.size(); ++l)
    if (!notes[l].blank()) keep = l + 1;
  for (std::size_t l = 0; l < keep; ++l) {
    if (l > 0) all.push_back('\n');
    const std::string_view line = without_trailing_blanks(notes[l].view());
    all += plain_ascii(line) ? std::string(line) : cp437_to_utf8(line);
  }
  return sqlite3_bind_text(s, i, all.data(), static_cast<int>(all.size()), SQLITE_TRANSIENT);
}

void read_text_field(sqlite3_stmt* s, int c, char* out, std::size_t width) {
  set_from_utf8(out, width, column_text(s, c));
}

void read_field(sqlite3_stmt* s, int c, std::uint8_t& v) {
  v = static_cast<std::uint8_t>(sqlite3_column_int(s, c));
}
void read_field(sqlite3_stmt* s, int c, std::int32_t& v) {
  v = sqlite3_column_int(s, c);
}

void read_field(sqlite3_stmt* s, int c, NoteLines& notes) {
  const std::string_view all = column_text(s, c);
  for (auto& l : notes) l.clear();
  std::size_t start = 0;
  for (std::size_t l = 0; l < notes.size() && start <= all.size(); ++l) {
    std::size_t end = all.find('\n', start);
    if (end == std::string_view::npos) end = all.size();
    set_from_utf8(notes[l].data(), notes[l].size, all.substr(start, end - start));
    start = end + 1;
  }
}

}  // namespace rostella
