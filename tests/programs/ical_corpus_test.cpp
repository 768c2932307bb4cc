// The iCalendar fuzz target's corpus (fuzz/corpus/ical), replayed: every seed, and every input
// the fuzzer found worth keeping there, must hold what the target checks.
#include <gtest/gtest.h>

#include <filesystem>

#include "../../fuzz/ical_property.hpp"
#include "support/file_bytes.hpp"

namespace rostella {
namespace {

TEST(IcalCorpus, EveryInputHolds) {
  const std::filesystem::path dir = std::filesystem::path(ROSTELLA_SOURCE_DIR) / "fuzz" / "corpus" / "ical";
  int inputs = 0;
  for (const auto& entry : std::filesystem::directory_iterator(dir)) {
    ++inputs;
    EXPECT_EQ(ical_fault(testing::file_bytes(entry.path())), "") << entry.path();
  }
  EXPECT_GE(inputs, 8) << "the corpus is missing from " << dir;
}

}  // namespace
}  // namespace rostella
