// The import line fuzz target's corpus (fuzz/corpus/import_line), replayed: every seed, and
// every input the fuzzer found worth keeping there, must hold what the target checks.
#include <gtest/gtest.h>

#include <filesystem>

#include "../../fuzz/import_line_property.hpp"
#include "support/file_bytes.hpp"

namespace rostella {
namespace {

TEST(ImportLineCorpus, EveryInputHolds) {
  const std::filesystem::path dir =
      std::filesystem::path(ROSTELLA_SOURCE_DIR) / "fuzz" / "corpus" / "import_line";
  int inputs = 0;
  for (const auto& entry : std::filesystem::directory_iterator(dir)) {
    ++inputs;
    EXPECT_EQ(import_line_fault(testing::file_bytes(entry.path())), "") << entry.path();
  }
  EXPECT_GE(inputs, 10) << "the corpus is missing from " << dir;
}

}  // namespace
}  // namespace rostella
