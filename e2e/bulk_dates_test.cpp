// A new user's journey through the date runs of the Utilities window on the real screen: a year
// of first Mondays added with "Add dates", then deleted again with "Date deletes" after the
// Selection is given their year.
#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <vector>

#include "e2e_support.hpp"

namespace rostella::e2e {
namespace {

// The dates of DATES.FIL as "mmdd/yy".
std::vector<std::string> stored_dates(const std::filesystem::path& dir) {
  return sqlite_rows(dir / "DATES.FIL",
                     "SELECT DAT_MONTH || DAT_DAY || '/' || DAT_YEAR FROM dates "
                     "WHERE DAT_KIND = 'D' ORDER BY DAT_MONTH, DAT_DAY");
}

TEST(BulkDatesJourney, AYearOfFirstMondaysAddedAndDeletedAgain) {
  TempDir dir;
  init_data(dir.path(), false);
  TmuxSession tmux(dir.path(), rostella_argv());  // the clock says March 5, 2027
  auto see = [&](const std::string& text) {
    ASSERT_TRUE(tmux.wait_for_text(text)) << "waiting for: " << text << "\n" << tmux.dump();
  };
  see("ROSTELLA 1.1");
  tmux.keys({"Left", "Enter"});  // the last item of the bar: Utilities
  see("Add dates");
  tmux.type("A");
  see("Shift<Enter> Begin Adds");
  tmux.type("01011231");  // the months and days leave their fields when full
  tmux.key("Enter");      // no day of month
  tmux.type("2");
  tmux.key("Enter");
  tmux.type("1");
  tmux.key("Enter");
  tmux.type("First Monday");
  tmux.key("S-Enter");
  see("Added 12 date record(s)");
  EXPECT_EQ(stored_dates(dir.path()),
            (std::vector<std::string>{"0104/27", "0201/27", "0301/27", "0405/27", "0503/27", "0607/27",
                                      "0705/27", "0802/27", "0906/27", "1004/27", "1101/27", "1206/27"}));

  // A blank year deletes only yearly dates: none of these.
  tmux.type("D");
  see("Deleted 0 record(s)");
  EXPECT_EQ(stored_dates(dir.path()).size(), 12u);

  tmux.key("F9");
  see("Starting Year (optional):");
  tmux.keys({"Enter", "Enter", "Enter", "Enter"});  // category, title, months
  tmux.type("27");
  tmux.key("S-Enter");
  see("Year: 27");
  tmux.type("D");
  see("Deleted 12 record(s)");
  EXPECT_TRUE(stored_dates(dir.path()).empty());

  tmux.escape();
  see("Setup, Mail Merge, Import/Export, Mass Change");
  tmux.escape();
  see("Quit this? Y/N");
  tmux.type("Y");
  ASSERT_TRUE(tmux.wait_exit()) << tmux.dump();
  EXPECT_EQ(tmux.exit_status(), 0);
}

}  // namespace
}  // namespace rostella::e2e
