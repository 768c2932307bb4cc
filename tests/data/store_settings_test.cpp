// The connection settings a benchmark may set through ROSTELLA_STORE: a name is taken only
// whole, and a value that is not a plain number >= 0 leaves the program's own.
#include <gtest/gtest.h>
#include <stdlib.h>

#include <string>

#include "data/indexed_file.hpp"

namespace rostella {
namespace {

TEST(StoreSettings, TheVariableNamesAValueWholeOrLeavesTheProgramsOwn) {
  struct Case {
    const char* variable;  // nullptr: not set
    std::int64_t cache_kib;
  };
  const Case cases[] = {
      {nullptr, 7},
      {"", 7},
      {"cache_kib=4096", 4096},
      {"mmap_bytes=0,cache_kib=2048", 2048},
      {"batch_cache_kib=8192", 7},  // another setting whose name ends the same
      {"batch_cache_kib=8192,cache_kib=16", 16},
      {"cache_kib=-5", 7},
      {"cache_kib=12x", 7},
      {"cache_kib=", 7},
      {"cache_kib", 7},
      {"cache_kib=99999999999999999999", 7},  // out of range
  };
  for (const Case& c : cases) {
    if (c.variable)
      ::setenv("ROSTELLA_STORE", c.variable, 1);
    else
      ::unsetenv("ROSTELLA_STORE");
    EXPECT_EQ(store_setting("cache_kib", 7), c.cache_kib) << (c.variable ? c.variable : "(not set)");
  }
  ::unsetenv("ROSTELLA_STORE");
}

}  // namespace
}  // namespace rostella
