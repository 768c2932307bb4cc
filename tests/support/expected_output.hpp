// A printed output against one laid out by hand in tests/system/expected: equal byte for byte,
// and on a difference, where the two first part with the text around it on both sides (the whole
// outputs are too long to read in a failure).
#pragma once

#include <gtest/gtest.h>

#include <filesystem>
#include <string>

#include "support/file_bytes.hpp"

namespace rostella::testing {

inline std::string expected_output(const std::string& name) {
  return file_bytes(std::filesystem::path(ROSTELLA_SOURCE_DIR) / "tests/system/expected" / name);
}

// `before` characters ahead of the first difference and `shown` in all of each side's excerpt.
inline void expect_same_output(const std::string& got, const std::string& want, std::size_t before,
                               std::size_t shown) {
  EXPECT_EQ(got, want);
  if (got == want) return;
  std::size_t i = 0;
  while (i < got.size() && i < want.size() && got[i] == want[i]) ++i;
  const std::size_t from = i > before ? i - before : 0;
  ADD_FAILURE() << "first difference at byte " << i << ": got\n"
                << got.substr(from, shown) << "\nwant\n"
                << want.substr(from, shown);
}

}  // namespace rostella::testing
