// A new user's journey through the exchange files of the Utilities window on the real screen:
// the sample names exported, the export imported into a new folder, the names exported again
// from there (the same file), and a merge file written for a word processor.
#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <string>

#include "e2e_support.hpp"
#include "support/file_bytes.hpp"

namespace rostella::e2e {
namespace {

using testing::file_bytes;

std::size_t lines_of(const std::string& bytes) {
  return static_cast<std::size_t>(std::count(bytes.begin(), bytes.end(), '\n'));
}

class ExchangeJourney : public ::testing::Test {
 protected:
  void see(TmuxSession& tmux, const std::string& text) {
    ASSERT_TRUE(tmux.wait_for_text(text)) << "waiting for: " << text << "\n" << tmux.dump();
  }
  // From the main menu into the Utilities window.
  void utilities(TmuxSession& tmux) {
    see(tmux, "ROSTELLA 1.1");
    tmux.keys({"Left", "Enter"});  // the last item of the bar
    see(tmux, "Mail merge");
  }
  void quit(TmuxSession& tmux) {
    tmux.escape();
    see(tmux, "Setup, Mail Merge, Import/Export, Mass Change");
    tmux.escape();
    see(tmux, "Quit this? Y/N");
    tmux.type("Y");
    ASSERT_TRUE(tmux.wait_exit()) << tmux.dump();
    EXPECT_EQ(tmux.exit_status(), 0);
  }
};

TEST_F(ExchangeJourney, ExportImportIntoANewFolderAndAMergeFile) {
  TempDir sample, fresh;
  init_data(sample.path(), true);
  init_data(fresh.path(), false);
  std::string exported;
  {
    TmuxSession tmux(sample.path(), rostella_argv());
    utilities(tmux);
    tmux.type("E");
    see(tmux, "EXPORT.FIL created");
    exported = file_bytes(sample.path() / "EXPORT.FIL");
    quit(tmux);
  }
  const std::size_t names = lines_of(exported);
  ASSERT_GT(names, 5u);
  EXPECT_EQ(exported.rfind("\r\n"), exported.size() - 2);
  EXPECT_NE(exported.find("\"Mr.\",\"John\",\"Abbott\",\"Abbott & Sons Hardware\",\"114 Main Street\""),
            std::string::npos)
      << exported;

  std::filesystem::copy_file(sample.path() / "EXPORT.FIL", fresh.path() / "IMPORT.FIL");
  TmuxSession tmux(fresh.path(), rostella_argv());
  utilities(tmux);
  tmux.type("I");
  see(tmux, "Imported " + std::to_string(names) + " Name(s)");
  tmux.type("E");
  see(tmux, "EXPORT.FIL created");
  EXPECT_EQ(file_bytes(fresh.path() / "EXPORT.FIL"), exported);  // the same names came in
  tmux.type("M");
  see(tmux, "MERGE.FIL has " + std::to_string(names) + " Name(s)");
  const std::string merge = file_bytes(fresh.path() / "MERGE.FIL");
  EXPECT_EQ(lines_of(merge), 6 * names);  // five address lines and the salutation a name
  EXPECT_NE(merge.find("\r\nMr. John Abbott\r\nAbbott & Sons Hardware\r\n114 Main Street\r\n"
                       "Springfield, IL  62701\r\nMr. Abbott:\r\n"),
            std::string::npos)
      << merge;
  quit(tmux);
}

}  // namespace
}  // namespace rostella::e2e
