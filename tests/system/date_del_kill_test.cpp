// A date delete killed with SIGKILL in the middle of its run: the file passes SQLite's integrity
// check, and what is gone is exactly a front part of the run's order, so that every batch the run
// committed is whole and the batch it was in when killed is not there at all.
#include <gtest/gtest.h>
#include <signal.h>
#include <sqlite3.h>
#include <sys/wait.h>
#include <unistd.h>

#include <optional>
#include <set>
#include <string>
#include <vector>

#include "procedures/catalogue.hpp"
#include "support/temp_dir.hpp"
#include "support/test_app.hpp"

namespace rostella {
namespace {

using testing::TempDir;

constexpr int kDates = 20000;
constexpr int kBeforeEsc = 3000;  // candidates polled before Esc arrives
constexpr int kAfterEsc = 3000;   // and after the answer, before the test is told to kill

// The terminal of the killed run: no key for the first kBeforeEsc polls, then Esc; the question's
// wait tells the test (one byte on `told`) and answers what the test sends on `answers`; after
// kAfterEsc more polls it tells the test again and the run goes on until it is killed.
class KilledRunTerminal final : public Terminal {
 public:
  KilledRunTerminal(int told, int answers) : told_(told), answers_(answers) {}
  void present(const CellGrid&, const CursorState&) override {}
  void beep() override {}
  bool event_waiting() override {
    ++polls_;
    if (!asked_ && polls_ > kBeforeEsc) return true;
    if (asked_ && polls_ == kBeforeEsc + kAfterEsc) tell();
    return false;
  }
  std::optional<InputEvent> read_event(int) override {
    InputEvent e;
    if (!asked_) {
      asked_ = true;
      e.key = key::Esc;
      return e;
    }
    tell();  // the run waits for the answer: its batch is committed by now
    char k = 0;
    if (::read(answers_, &k, 1) != 1) ::_exit(6);
    e.key = static_cast<unsigned char>(k);
    return e;
  }

 private:
  void tell() {
    const char b = 1;
    if (::write(told_, &b, 1) != 1) ::_exit(5);
  }
  int told_, answers_;
  int polls_ = 0;
  bool asked_ = false;
};

[[noreturn]] void run_date_deletes(const std::filesystem::path& dir, int told, int answers) {
  KilledRunTerminal term(told, answers);
  FixedClock clock(testing::test_now());
  Screen screen(term, clock);
  App app(screen, clock);
  if (!open_data_files(app, dir).ok) ::_exit(3);
  app.set.SET_FROM_MONTH = 1;
  app.set.SET_TO_MONTH = 12;
  app.set.SET_FROM_YEAR = "";
  app.NAME_LIST_MODE = NAME_LIST_DATE_DELETES;
  DATE_DEL(app);
  ::_exit(0);
}

// The line texts of the dates left, and the integrity check's answer, read by SQLite itself.
std::string check_file(const std::filesystem::path& file, std::set<int>& left) {
  sqlite3* db = nullptr;
  EXPECT_EQ(sqlite3_open_v2(file.c_str(), &db, SQLITE_OPEN_READWRITE, nullptr), SQLITE_OK);
  sqlite3_stmt* s = nullptr;
  EXPECT_EQ(sqlite3_prepare_v2(db, "PRAGMA integrity_check", -1, &s, nullptr), SQLITE_OK);
  EXPECT_EQ(sqlite3_step(s), SQLITE_ROW);
  std::string answer = reinterpret_cast<const char*>(sqlite3_column_text(s, 0));
  sqlite3_finalize(s);
  EXPECT_EQ(sqlite3_prepare_v2(db, "SELECT DAT_LINE1 FROM dates", -1, &s, nullptr), SQLITE_OK);
  while (sqlite3_step(s) == SQLITE_ROW)
    left.insert(std::stoi(reinterpret_cast<const char*>(sqlite3_column_text(s, 0))));
  sqlite3_finalize(s);
  sqlite3_close(db);
  return answer;
}

TEST(DateDeletesKilled, EveryCommittedBatchIsWholeAndTheOpenOneIsGone) {
  // The dates, numbered in the order the run meets them (date key order: month/day, then record).
  testing::TestApp t;
  std::vector<int> order;
  {
    DatesFile& f = t.app.dates_file;
    ASSERT_TRUE(f.begin_batch());
    for (int i = 0; i < kDates; ++i) {
      DateRecord d;
      d.DAT_KIND = "D";
      d.DAT_MONTH = two_digits(1 + i % 12);
      d.DAT_DAY = two_digits(1 + (i / 12) % 28);
      d.DAT_LINE1 = std::to_string(i);
      d.DAT_MASSDEL = "Y";
      ASSERT_TRUE(f.add(d)) << f.error_text();
    }
    ASSERT_TRUE(f.end_batch()) << f.error_text();
    DateRecord d;
    f.set_before_first(DateKey::Date);
    while (f.next(d)) order.push_back(std::stoi(d.DAT_LINE1.clipped()));
    ASSERT_EQ(order.size(), static_cast<std::size_t>(kDates));
    f.end_reads();
  }

  int told[2], answers[2];
  ASSERT_EQ(::pipe(told), 0);
  ASSERT_EQ(::pipe(answers), 0);
  const pid_t child = ::fork();
  ASSERT_GE(child, 0);
  if (child == 0) {
    ::close(told[0]);
    ::close(answers[1]);
    run_date_deletes(t.dir.path(), told[1], answers[0]);
  }
  ::close(told[1]);
  ::close(answers[0]);

  // In the question: what was deleted so far is committed.
  char b = 0;
  ASSERT_EQ(::read(told[0], &b, 1), 1);
  std::set<int> left;
  ASSERT_EQ(check_file(t.dir / "DATES.FIL", left), "ok");
  const std::size_t committed = kDates - left.size();
  EXPECT_GE(committed, static_cast<std::size_t>(kBeforeEsc) - 1);
  // Go on, and kill the run in the middle of its next batch.
  ASSERT_EQ(::write(answers[1], "N", 1), 1);
  ASSERT_EQ(::read(told[0], &b, 1), 1);
  ASSERT_EQ(::kill(child, SIGKILL), 0);
  int status = 0;
  ASSERT_EQ(::waitpid(child, &status, 0), child);
  ASSERT_TRUE(WIFSIGNALED(status));
  ::close(told[0]);
  ::close(answers[1]);

  left.clear();
  ASSERT_EQ(check_file(t.dir / "DATES.FIL", left), "ok");
  const std::size_t gone = kDates - left.size();
  EXPECT_GE(gone, committed);
  EXPECT_LT(gone, committed + kAfterEsc);
  // What is gone is the front of the run's order, and nothing after it.
  for (std::size_t i = 0; i < order.size(); ++i)
    ASSERT_EQ(left.count(order[i]) == 0, i < gone) << "date " << order[i] << " at " << i << " of the run";
  // The file still opens and counts what it holds.
  DatesFile f;
  ASSERT_TRUE(f.open(t.dir / "DATES.FIL")) << f.error_text();
  EXPECT_EQ(f.count(), static_cast<std::int64_t>(left.size()));
}

}  // namespace
}  // namespace rostella
