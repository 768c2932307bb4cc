// A new user's search of the names on the real screen: from the main menu the Views window, a
// scan of the companies for a word, one result changed in the name form and the list filled
// again from it; then the analysis of the names by category. The change is on file: the next
// run shows it.
#include <gtest/gtest.h>

#include <memory>
#include <string>

#include "e2e_support.hpp"

namespace rostella::e2e {
namespace {

class ScanJourney : public ::testing::Test {
 protected:
  void launch() {
    tmux = std::make_unique<TmuxSession>(dir.path(), rostella_argv());
    ASSERT_TRUE(tmux->wait_for_text("ROSTELLA 1.1")) << tmux->dump();
  }
  void see(const std::string& text) {
    ASSERT_TRUE(tmux->wait_for_text(text)) << "waiting for: " << text << "\n" << tmux->dump();
  }
  void gone(const std::string& text) {
    ASSERT_TRUE(tmux->wait_for([&](const auto& s) { return !contains(s, text); }))
        << "still there: " << text << "\n"
        << tmux->dump();
  }
  void quit() {
    tmux->escape();
    see("Quit this? Y/N");
    tmux->type("Y");
    ASSERT_TRUE(tmux->wait_exit()) << tmux->dump();
    EXPECT_EQ(tmux->exit_status(), 0);
  }

  TempDir dir;
  std::unique_ptr<TmuxSession> tmux;
};

TEST_F(ScanJourney, ScanTheCompaniesChangeOneAndAnalyze) {
  init_data(dir.path(), true);
  launch();
  tmux->keys({"Right", "Right", "Enter"});
  see("Scan names");
  tmux->type("s");
  see("Where to look:");
  // Past the name flag to the company flag, which leaves by itself; on to the first term.
  tmux->key("Enter");
  tmux->type("y");
  tmux->keys({"Enter", "Enter", "Enter", "Enter", "Enter", "Enter"});
  tmux->type("plumb");
  tmux->key("S-Enter");
  see("Searching: ** All Names **");
  see("Evans, Robert");
  ASSERT_NO_FATAL_FAILURE(gone("Abbott"));  // a company without the word is not listed

  // The first result in the name form: "Best " before its company.
  tmux->key("Enter");
  see("Update Name");
  tmux->keys({"Enter", "Enter", "Enter"});
  tmux->type("Best ");
  tmux->key("S-Enter");
  gone("Update Name");
  // Line 1 of the list filled again from the name.
  EXPECT_TRUE(tmux->wait_for([](const auto& s) {
    return s[5].find("Evans, Robert") != std::string::npos &&
           s[5].find("Best Evans Plumbing") != std::string::npos;
  })) << tmux->dump();

  tmux->escape();
  gone("Searching:");
  see("(change with F9 Selection)");
  tmux->type("a");
  see("Analyze Names by Category");
  see("Names:   30");
  see("Holiday card list           XMAS   11  36.7");
  tmux->escape();
  gone("Analyze Names by Category");
  tmux->escape();
  gone("Scan names");
  quit();

  // On file: the name list of the next run shows the changed company.
  launch();
  tmux->key("Enter");
  see("Best Evans Plumbing");
  tmux->escape();
  gone("Best Evans Plumbing");
  quit();
}

}  // namespace
}  // namespace rostella::e2e
