// The system's paper: the name in the papersize file, else the locale's, else A4; the envelope
// that goes with it.
#include "platform/paper_size.hpp"

#include <gtest/gtest.h>

#include <cmath>
#include <fstream>

#include "support/temp_dir.hpp"

namespace rostella {
namespace {

using testing::TempDir;

// Sizes in millimetres, rounded.
long mm(double points) {
  return std::lround(points * 25.4 / 72);
}

TEST(PaperSize, TheNameInThePapersizeFile) {
  struct Case {
    const char* file;
    long width, height;  // the paper
    long env_w, env_h;   // the envelope, landscape
  } cases[] = {
      {"a4\n", 210, 297, 220, 110},
      {"# the paper\n\n  Letter  \n", 216, 279, 241, 105},  // #10: 9 1/2 x 4 1/8 in
      {"legal\n", 216, 356, 241, 105},
      {"a5", 148, 210, 220, 110},
  };
  TempDir dir;
  for (const Case& c : cases) {
    std::ofstream(dir / "papersize") << c.file;
    const PaperSetup p = system_paper(dir / "papersize");
    EXPECT_EQ(mm(p.paper.width), c.width) << c.file;
    EXPECT_EQ(mm(p.paper.height), c.height) << c.file;
    EXPECT_EQ(mm(p.envelope.width), c.env_w) << c.file;
    EXPECT_EQ(mm(p.envelope.height), c.env_h) << c.file;
  }
}

TEST(PaperSize, AnUnknownNameOrNoFileTakesTheLocalesPaper) {
  // The tests run in the C locale (or one like it), whose paper is A4.
  TempDir dir;
  std::ofstream(dir / "papersize") << "quarto-ish\n";
  for (const auto& file : {dir / "papersize", dir / "missing"}) {
    const PaperSetup p = system_paper(file);
    EXPECT_EQ(mm(p.paper.width), 210);
    EXPECT_EQ(mm(p.paper.height), 297);
  }
  EXPECT_FALSE(paper_named("quarto-ish"));
}

}  // namespace
}  // namespace rostella
