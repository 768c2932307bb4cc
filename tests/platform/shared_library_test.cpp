// Loading a library by its soname into a table of its functions.
#include "platform/shared_library.hpp"

#include <gtest/gtest.h>

#include <cmath>

namespace rostella {
namespace {

struct Maths {
  decltype(&::cos) cos = nullptr;
  decltype(&::hypot) hypot = nullptr;
};

TEST(SharedLibrary, FillsTheTableWithFunctionsThatWork) {
  Maths m;
  EXPECT_EQ(resolve_library("libm.so.6", {library_symbol("cos", m.cos), library_symbol("hypot", m.hypot)}),
            "");
  ASSERT_NE(m.cos, nullptr);
  ASSERT_NE(m.hypot, nullptr);
  EXPECT_DOUBLE_EQ(m.cos(0.0), 1.0);
  EXPECT_DOUBLE_EQ(m.hypot(3.0, 4.0), 5.0);
}

// What cannot be loaded is named for the user, and the table is left empty, not half filled.
TEST(SharedLibrary, AMissingLibraryOrFunctionIsNamedAndFillsNothing) {
  const struct {
    const char* soname;
    const char* second;
    const char* said;
  } cases[] = {
      {"libno-such-library.so.9", "hypot", "libno-such-library.so.9 could not be loaded: "},
      {"libm.so.6", "no_such_function", "libm.so.6 has no no_such_function"},
  };
  for (const auto& c : cases) {
    Maths m;
    void (*other)() = nullptr;
    const std::string why =
        resolve_library(c.soname, {library_symbol("cos", m.cos), library_symbol(c.second, other)});
    EXPECT_EQ(why.rfind(c.said, 0), 0u) << why;
    EXPECT_EQ(m.cos, nullptr) << c.soname;
    EXPECT_EQ(other, nullptr) << c.soname;
  }
}

}  // namespace
}  // namespace rostella
