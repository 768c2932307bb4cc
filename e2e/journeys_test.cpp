// Journeys of a new user on the real screen: keeping categories, giving a name two of them with
// F6, setting the selection; adding, finding, changing and deleting a name; a month of the calendar
// reached from the Views window.
#include <gtest/gtest.h>

#include <chrono>
#include <cstdio>
#include <ctime>
#include <filesystem>
#include <memory>
#include <string>
#include <vector>

#include "e2e_support.hpp"
#include "support/file_bytes.hpp"

namespace rostella::e2e {
namespace {

namespace fs = std::filesystem;
using std::chrono::milliseconds;
using testing::file_bytes;

class Journey : public ::testing::Test {
 protected:
  void start(bool sample) {
    init_data(dir.path(), sample);
    launch();
  }
  void launch() {
    tmux = std::make_unique<TmuxSession>(dir.path(), rostella_argv());
    ASSERT_TRUE(tmux->wait_for_text("ROSTELLA 1.1")) << tmux->dump();
  }
  void see(const std::string& text) { ASSERT_TRUE(shows(*tmux, text)); }
  void gone(const std::string& text) { ASSERT_TRUE(shows_no_more(*tmux, text)); }
  void quit() { ASSERT_TRUE(quits(*tmux)); }
  // The names of NAMES.FIL as "last|first", in the order of their record numbers.
  std::vector<std::string> names_on_file() {
    return sqlite_rows(dir.path() / "NAMES.FIL",
                       "SELECT NAM_LAST || '|' || NAM_FIRST FROM names ORDER BY rowid");
  }
  std::vector<std::string> cats_on_file() {
    return sqlite_rows(dir.path() / "CATS.FIL",
                       "SELECT CAT_CODE || '|' || CAT_DESC FROM cats ORDER BY rowid");
  }

  TempDir dir;
  std::unique_ptr<TmuxSession> tmux;
};

TEST_F(Journey, CategoriesPickedWithF6AndKeptAsTheSelection) {
  start(false);
  // An empty category file opens the add form at once.
  tmux->keys({"Right", "Enter"});
  see("Update Category");
  tmux->type("GOLF");  // the code leaves its field by itself when full
  tmux->type("Golf partners");
  tmux->key("S-Enter");
  see("GOLF  Golf partners");
  tmux->key("Insert");
  see("Update Category");
  tmux->type("WORK");  // the action text follows the first key
  see("Record will be Added");
  tmux->type("Work contacts");
  tmux->key("C-s");  // the alternate of Shift-Enter
  see("WORK  Work contacts");
  tmux->escape();
  gone("Golf partners");
  EXPECT_EQ(cats_on_file(), (std::vector<std::string>{"GOLF|Golf partners", "WORK|Work contacts"}));

  // An empty name file opens the name form at once.
  tmux->keys({"Left", "Enter"});
  see("Update Name");
  tmux->keys({"Enter"});
  tmux->type("Ann");
  tmux->key("Enter");
  tmux->type("Zeller");
  tmux->key("Enter");
  tmux->type("Zeller Labs");
  tmux->keys({"Enter", "F4", "F4", "Enter", "F4", "F4"});  // address, city, country, phones
  see("Press F6 to select Categories");
  tmux->key("F6");
  see("Select Category and press <Enter>");
  tmux->key("Enter");  // GOLF, highlighted first
  gone("Select Category and press <Enter>");
  tmux->key("F6");
  see("Select Category and press <Enter>");
  tmux->keys({"Down", "Enter"});
  gone("Select Category and press <Enter>");
  tmux->key("S-Enter");
  see("# Added: 1");
  tmux->key("S-Escape");
  see("Zeller, Ann");
  tmux->escape();
  gone("Zeller, Ann");
  EXPECT_EQ(
      sqlite_rows(dir.path() / "NAMES.FIL",
                  "SELECT NAM_LAST || '|' || NAM_FIRST || '|' || NAM_COMPANY || '|' || NAM_CATS1 || '|' || "
                  "NAM_CATS2 FROM names"),
      std::vector<std::string>{"Zeller|Ann|Zeller Labs|GOLF|WORK"});

  // Selection: the category is checked against the file and saved in SETUP.FIL.
  tmux->keys({"Right", "Right", "Right", "Enter"});
  see("Selection");
  see("** All Names **");
  tmux->type("GOLF");
  see("Golf partners");
  tmux->key("S-Enter");
  gone("Golf partners");
  quit();
  EXPECT_EQ(file_bytes(dir.path() / "SETUP.FIL").substr(0, 4), "GOLF");

  // The next run shows the stored selection.
  launch();
  tmux->key("F9");
  see("Golf partners");
  tmux->key("S-Escape");
  gone("Golf partners");
  quit();
}

TEST_F(Journey, AddFindChangeAndDeleteAName) {
  start(true);
  const std::vector<std::string> sample = names_on_file();
  // The name as the file holds it: "last|first|company", or "gone".
  auto stored = [&] {
    const auto rows = sqlite_rows(dir.path() / "NAMES.FIL",
                                  "SELECT NAM_LAST || '|' || NAM_FIRST || '|' || NAM_COMPANY FROM names "
                                  "WHERE NAM_LAST = 'Quackenbush'");
    return rows.empty() ? std::string("gone") : rows.front();
  };
  tmux->key("Enter");
  see("Names on File");
  tmux->key("Insert");
  see("Update Name");
  tmux->key("Enter");
  tmux->type("Quentin");
  tmux->key("Enter");
  tmux->type("Quackenbush");
  tmux->keys({"Enter"});
  tmux->type("Quack Works");
  tmux->key("S-Enter");
  see("# Added: 1");
  EXPECT_EQ(stored(), "Quackenbush|Quentin|Quack Works");
  tmux->key("S-Escape");
  see("Quackenbush, Quentin");

  // Find it from the first page with the locator.
  tmux->key("C-PageUp");
  gone("Quackenbush, Quentin");
  tmux->type("quack");
  see("Find: quack");
  tmux->key("Enter");
  ASSERT_TRUE(tmux->wait_for([](const auto& s) {
    return cols(s[7], 3, 21).rfind("Quackenbush, Quentin", 0) == 0;
  })) << tmux->dump();

  // Change it: a new first name.
  tmux->key("Enter");
  see("Update Name");
  tmux->key("Enter");  // title; the action text follows the first key
  see("Record will be Changed");
  tmux->keys({"Home"});
  for (int i = 0; i < 7; ++i) tmux->key("Delete");
  tmux->type("Quincy");
  tmux->key("S-Enter");
  see("Quackenbush, Quincy");
  EXPECT_EQ(stored(), "Quackenbush|Quincy|Quack Works");

  // Delete it.
  tmux->key("Delete");
  see("Update Name");
  tmux->key("x");  // only Enter deletes; any other key beeps and says so
  see("Press Enter to Delete");
  tmux->key("Enter");
  gone("Quackenbush");
  EXPECT_EQ(stored(), "gone");
  EXPECT_EQ(names_on_file(), sample) << "the other names as they were";
  tmux->escape();
  gone("Names on File");
  quit();
}

TEST_F(Journey, ABirthdayAndANoteOfANameThenTheBirthdayAmongAllDates) {
  start(true);  // the program's clock: 5 March 2027, 10:00
  tmux->key("Enter");
  see("Names on File");
  tmux->key("F5");  // the dates of the highlighted name, Abbott, John
  see("Dates for: Abbott, John");
  tmux->key("Insert");
  see("Date for: Abbott, John");
  tmux->type("0420");  // month and day leave their fields when full
  see("Record will be Added");
  tmux->type("90");
  tmux->type("N");
  tmux->type("Birthday");
  see("(Friday)");  // 20 April 1990
  see("Age: 36 YRS");
  tmux->key("S-Enter");
  see("04/20/90  Birthday");

  tmux->escape();
  see("Names on File");
  tmux->key("F4");
  see("Notes for: Abbott, John");
  tmux->key("Insert");
  see("Note for: Abbott, John");
  tmux->type("Call about the spring order");
  tmux->key("S-Enter");
  see("03/05/27  Call about the spring");
  tmux->key("Enter");  // the note just saved, with the time it was saved
  see("Last Changed:  MAR  5,2027  10:0");
  tmux->key("S-Escape");
  see("Notes for: Abbott, John");
  tmux->escape();
  see("Names on File");
  tmux->escape();
  gone("Names on File");

  tmux->key("F5");  // all dates
  see("All Dates");
  tmux->type("0420");
  tmux->key("Enter");
  see("04/20/90  Birthday                         Y");
  tmux->escape();
  gone("All Dates");
  quit();

  // Both are on file, tied to the name.
  const auto abbott = sqlite_rows(dir.path() / "NAMES.FIL",
                                  "SELECT rowid FROM names WHERE NAM_LAST = 'Abbott' AND NAM_FIRST = 'John'");
  ASSERT_EQ(abbott.size(), 1u);
  const std::string query =
      "SELECT DAT_KIND || '|' || DAT_MONTH || DAT_DAY || DAT_YEAR || '|' || DAT_LINE1 || DAT_LINE2 "
      "FROM dates WHERE DAT_NAMEPTR = " +
      abbott[0] +
      " AND DAT_LINE1 IN ('Birthday', 'Call about the s') "
      "ORDER BY DAT_KIND";
  EXPECT_EQ(sqlite_rows(dir.path() / "DATES.FIL", query.c_str()),
            (std::vector<std::string>{"D|042090|Birthday", "N|030527|Call about the spring order"}));
}

TEST_F(Journey, TheCalendarFromTheViewsWindowAMonthForward) {
  start(true);  // the program's clock: 5 March 2027
  tmux->keys({"Right", "Right", "Enter"});
  see("Scan names");
  see("** All Names **");
  tmux->type("C");
  see("MAR 2027");
  see("Sun Mon Tue Wed Thu Fri Sat");
  tmux->key("Down");  // the next month
  see("APR 2027");
  tmux->escape();
  gone("APR 2027");
  see("Scan names");
  tmux->escape();
  gone("Scan names");
  see("ROSTELLA 1.1");
  quit();
}

TEST_F(Journey, TheSampleDataRaisesTheDateAlarmOnTheDayItIsMade) {
  init_data(dir.path(), true);
  TmuxSession::Options real_clock;
  real_clock.fake_time.clear();
  tmux = std::make_unique<TmuxSession>(dir.path(), rostella_argv(), real_clock);
  see("ROSTELLA 1.1");

  // The count, worked out here from DATES.FIL: every date (not note) whose month and day fall
  // on today or the six days after it (the alarm's seven days as rostella-init sets them), in
  // this year or, past the year's end, the next.
  const auto dates =
      sqlite_rows(dir.path() / "DATES.FIL", "SELECT DAT_MONTH || DAT_DAY FROM dates WHERE DAT_KIND = 'D'");
  using namespace std::chrono;
  const std::time_t now = std::time(nullptr);
  std::tm local{};
  localtime_r(&now, &local);
  const sys_days today = year{local.tm_year + 1900} / (local.tm_mon + 1) / local.tm_mday;
  int count = 0;
  for (const std::string& md : dates) {
    const int m = std::stoi(md.substr(0, 2)), d = std::stoi(md.substr(2, 2));
    for (int y : {local.tm_year + 1900, local.tm_year + 1901}) {
      // A day the month lacks (02/29 in another year) counts on from the month's first.
      const sys_days when = sys_days{year{y} / m / 1} + days{d - 1};
      if (when >= today && when < today + days{7}) ++count;
    }
  }
  ASSERT_GT(count, 0) << "the sample data has a dated event three days ahead";
  char expected[16];
  std::snprintf(expected, sizeof expected, "Date Alarms:%3d", count);
  see(expected);
  quit();
}

}  // namespace
}  // namespace rostella::e2e
