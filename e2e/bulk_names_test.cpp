// A new user's journey through the name runs of the Utilities window on the real screen, with
// the sample data: a category added to the selected names with "Change categorys", a delete of
// a category's names stopped by a name that has a date, and a delete that goes through.
#include <gtest/gtest.h>
#include <sqlite3.h>

#include <filesystem>
#include <string>
#include <vector>

#include "e2e_support.hpp"

namespace rostella::e2e {
namespace {

// The names of NAMES.FIL that carry code in one of their slots, "last or company", in name
// order, read by SQLite itself.
std::vector<std::string> carrying(const std::filesystem::path& dir, const std::string& code) {
  std::vector<std::string> out;
  sqlite3* db = nullptr;
  EXPECT_EQ(sqlite3_open_v2((dir / "NAMES.FIL").c_str(), &db, SQLITE_OPEN_READONLY, nullptr), SQLITE_OK);
  std::string where;
  for (int i = 1; i <= 8; ++i)
    where += (i > 1 ? " OR " : "") + std::string("NAM_CATS") + std::to_string(i) + " = ?1";
  sqlite3_stmt* s = nullptr;
  EXPECT_EQ(
      sqlite3_prepare_v2(db, ("SELECT NAM_LAST FROM names WHERE " + where + " ORDER BY NAM_NAMEKEY").c_str(),
                         -1, &s, nullptr),
      SQLITE_OK);
  sqlite3_bind_text(s, 1, code.c_str(), -1, SQLITE_TRANSIENT);
  while (sqlite3_step(s) == SQLITE_ROW)
    out.emplace_back(reinterpret_cast<const char*>(sqlite3_column_text(s, 0)));
  sqlite3_finalize(s);
  sqlite3_close(db);
  return out;
}

TEST(BulkNamesJourney, ACategoryAddedToTheSelectedNamesAndItsNamesDeleted) {
  TempDir dir;
  init_data(dir.path(), true);
  const std::vector<std::string> club{"Harbor View Marina", "Parker", "Smith", "Smith",
                                      "Westside Tennis Clu"};
  const std::vector<std::string> doctors{"Baxter", "Kim", "Thompson"};
  ASSERT_EQ(carrying(dir.path(), "CLUB"), club);
  ASSERT_EQ(carrying(dir.path(), "DOC"), doctors);

  TmuxSession tmux(dir.path(), rostella_argv());
  auto see = [&](const std::string& text) {
    ASSERT_TRUE(tmux.wait_for_text(text)) << "waiting for: " << text << "\n" << tmux.dump();
  };
  auto select_category = [&](const std::string& code) {
    tmux.key("F9");
    see("Starting Year (optional):");
    tmux.type((code + "    ").substr(0, 4));  // over the code that was there, leaving the field
    tmux.key("S-Enter");
    see("Category: " + code);
  };
  see("ROSTELLA 1.1");
  tmux.keys({"Left", "Enter"});  // the last item of the bar: Utilities
  see("Change categorys");

  // The club's names get the doctors' code in their first free slot.
  select_category("CLUB");
  tmux.type("C");
  see("Change Categories in Selected Names");
  tmux.key("Enter");  // nothing removed
  see("Adds Category entered below");
  tmux.type("DOC");
  tmux.key("Enter");
  tmux.type("Y");
  tmux.key("Enter");
  see("Revised 5 Names");
  EXPECT_EQ(carrying(dir.path(), "DOC"),
            (std::vector<std::string>{"Baxter", "Harbor View Marina", "Kim", "Parker", "Smith", "Smith",
                                      "Thompson", "Westside Tennis Clu"}));
  EXPECT_EQ(carrying(dir.path(), "CLUB"), club);

  // The doctors' names: the first of them has a date, so nothing goes.
  select_category("DOC");
  tmux.type("N");
  see("Permanently deletes names in");
  tmux.type("Y");
  tmux.key("Enter");
  see("Must delete DATES/NOTES first");
  EXPECT_EQ(carrying(dir.path(), "DOC").size(), 8u);

  // The club's names have none: all of them are deleted.
  select_category("CLUB");
  tmux.type("N");
  see("Permanently deletes names in");
  tmux.type("Y");
  tmux.key("Enter");
  see("Deleted 5 Names");
  EXPECT_TRUE(carrying(dir.path(), "CLUB").empty());
  EXPECT_EQ(carrying(dir.path(), "DOC"), doctors);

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
