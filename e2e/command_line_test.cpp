// The command line of the real binary: exit codes, what goes to standard output and to standard
// error, -C for the commands and for the screens.
#include <gtest/gtest.h>

#include <filesystem>
#include <string>

#include "e2e_support.hpp"

namespace rostella::e2e {
namespace {

namespace fs = std::filesystem;

std::string rostella() {
  return program("rostella").string();
}

// One line, ending the text: what a failed command leaves on standard error.
bool one_line(const std::string& text) {
  return !text.empty() && text.find('\n') == text.size() - 1;
}

TEST(CommandLine, ExitCodesAndStreams) {
  TempDir dir;
  init_data(dir.path(), true);

  RunResult r = run({rostella(), "--version"});
  EXPECT_EQ(r.status, 0);
  EXPECT_EQ(r.out, "ROSTELLA 1.1\n");

  r = run({rostella(), "--help"});
  EXPECT_EQ(r.status, 0);
  EXPECT_EQ(r.out.rfind("usage: rostella [-C DIR] [COMMAND]", 0), 0u) << r.out;

  // Bad usage: 2, the reason and the usage on standard error, nothing on standard output.
  for (const std::vector<std::string>& bad : {std::vector<std::string>{rostella(), "frobnicate"},
                                              {rostella(), "upcoming", "1000"},
                                              {rostella(), "backup"},
                                              {rostella(), "-C"},
                                              {rostella(), "--colour"}}) {
    r = run(bad);
    EXPECT_EQ(r.status, 2) << bad.back();
    EXPECT_EQ(r.out, "") << bad.back();
    EXPECT_NE(r.err.find("usage: rostella"), std::string::npos) << r.err;
  }

  // A folder without the data files: 1 and one line naming the folder and the file.
  TempDir empty;
  r = run({rostella(), "-C", empty.path().string(), "upcoming"});
  EXPECT_EQ(r.status, 1);
  EXPECT_TRUE(one_line(r.err)) << r.err;
  EXPECT_NE(r.err.find(empty.path().string() + ": NAMES "), std::string::npos) << r.err;

  // upcoming over a year shows the sample's yearly dates; the folder is left as it was.
  r = run({rostella(), "-C", dir.path().string(), "upcoming", "366"});
  EXPECT_EQ(r.status, 0) << r.err;
  EXPECT_EQ(r.err, "");
  EXPECT_NE(r.out.find("  Christmas Day\n"), std::string::npos) << r.out;
  EXPECT_FALSE(fs::exists(dir.path() / "DATES.FIL-wal"));

  // backup: the copy opens with the same names; a second backup into it is refused.
  const fs::path copy = empty.path() / "copy";
  r = run({rostella(), "-C", dir.path().string(), "backup", copy.string()});
  EXPECT_EQ(r.status, 0) << r.err;
  for (const char* f : {"NAMES.FIL", "CATS.FIL", "DATES.FIL", "SETUP.FIL"})
    EXPECT_TRUE(fs::exists(copy / f)) << f;
  EXPECT_EQ(run({rostella(), "-C", copy.string(), "upcoming", "366"}).out,
            run({rostella(), "-C", dir.path().string(), "upcoming", "366"}).out);
  r = run({rostella(), "-C", dir.path().string(), "backup", copy.string()});
  EXPECT_EQ(r.status, 1);
  EXPECT_TRUE(one_line(r.err)) << r.err;
}

TEST(CommandLine, MinusCStartsTheScreensOnAnotherFolder) {
  TempDir dir, elsewhere;
  init_data(dir.path(), true);
  TmuxSession tmux(elsewhere.path(), rostella_argv({"-C", dir.path().string()}));
  ASSERT_TRUE(tmux.wait_for_text("ROSTELLA 1.1")) << tmux.dump();
  tmux.key("Enter");  // the name list of that folder
  ASSERT_TRUE(tmux.wait_for_text("Names on File")) << tmux.dump();
  tmux.escape();
  tmux.escape();
  ASSERT_TRUE(tmux.wait_for_text("Quit this? Y/N")) << tmux.dump();
  tmux.type("Y");
  ASSERT_TRUE(tmux.wait_exit()) << tmux.dump();
  EXPECT_EQ(tmux.exit_status(), 0);
  EXPECT_FALSE(fs::exists(elsewhere.path() / "NAMES.FIL"));
}

}  // namespace
}  // namespace rostella::e2e
