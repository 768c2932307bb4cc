// Key bytes: the encoding that makes plain byte comparison give the key order, so a key column
// is an SQLite BLOB compared with memcmp. Texts compare without regard to the case of a..z with
// blanks lowest; numbers compare numerically.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>

namespace rostella {

// Appends s cut or padded with blanks to len bytes: a..z as A..Z, a blank as 0x00 (below every
// other character), bytes 0x00..0x1F moved up by one to keep their order, every other byte as
// itself.
void append_key_text(std::string& out, std::string_view s, std::size_t len);

// Appends v as 4 bytes big-endian with the sign bit flipped, so that byte order is numeric order.
void append_key_int(std::string& out, std::int32_t v);

}  // namespace rostella
