// The list mechanics over an in-memory source: paging with fewer than, exactly and more than N
// records, scrolling at the ends, the fill policies, the locator, aborting.
#include "screen/list_engine.hpp"

#include <gtest/gtest.h>

#include <algorithm>

#include "list_window.hpp"

namespace rostella::test {
namespace {

// Records are keys "K01", "K02"... with record number = position; ordered by (key, recno).
struct VectorSource : ListSource {
  std::vector<std::string> keys;
  std::size_t pos = 0;  // the cursor lies before keys[pos]
  int reads = 0;
  int abort_after = -1;                 // abort the read after this many reads (-1: never)
  std::size_t bad = std::string::npos;  // the record whose read fails
  std::vector<Change> changes;

  explicit VectorSource(int n) {
    for (int i = 1; i <= n; ++i) keys.push_back((i < 10 ? "K0" : "K") + std::to_string(i));
  }
  PageEntry entry(std::size_t i) const { return {static_cast<std::int32_t>(i + 1), keys[i], keys[i], {}}; }
  std::size_t lower(const PageEntry& e) const {
    std::size_t i = 0;
    while (i < keys.size() &&
           (keys[i] < e.keys || (keys[i] == e.keys && static_cast<std::int32_t>(i + 1) < e.recno)))
      ++i;
    return i;
  }
  void seek_start() override { pos = 0; }
  void seek_end() override { pos = keys.size(); }
  void seek_before(const PageEntry& e) override { pos = lower(e); }
  void seek_after(const PageEntry& e) override {
    pos = lower(e);
    if (pos < keys.size() && static_cast<std::int32_t>(pos + 1) == e.recno) ++pos;
  }
  void seek_locator(std::string_view text) override {
    pos = 0;
    while (pos < keys.size() && keys[pos] < text) ++pos;
  }
  ReadResult next(PageEntry& out) override {
    if (abort_after >= 0 && reads >= abort_after) return ReadResult::Abort;
    ++reads;
    if (pos >= keys.size()) return ReadResult::End;
    if (pos == bad) return ReadResult::Failed;
    out = entry(pos++);
    return ReadResult::Ok;
  }
  ReadResult prev(PageEntry& out) override {
    if (abort_after >= 0 && reads >= abort_after) return ReadResult::Abort;
    ++reads;
    if (pos == 0) return ReadResult::End;
    if (pos - 1 == bad) return ReadResult::Failed;
    out = entry(--pos);
    return ReadResult::Ok;
  }
  void page_changed(std::vector<PageEntry>&, Change how) override { changes.push_back(how); }
  std::string error_message() const override { return "TEST File System Error (disk I/O error)"; }
};

struct ListRig : ListWindow {
  VectorSource src;
  ListEngine list;

  explicit ListRig(int records, ListOptions opt = {}) : src(records), list(form, lst, src, opt) {}

  // Feeds keys and runs the list until they are used up.
  void keys(std::initializer_list<KeyCode> ks) {
    rig.term.push_keys(ks);
    try {
      for (;;)
        if (list.accept().aborted) break;
    } catch (const ScriptExhausted&) {
    }
  }
  std::string page() const {
    std::string s;
    for (const PageEntry& e : list.page()) s += (s.empty() ? "" : " ") + e.keys;
    return s;
  }
};

TEST(ListEngineTest, MoreThanNRecords) {
  ListRig t(10);
  ASSERT_TRUE(t.list.show_first());
  EXPECT_EQ(t.shown(), "K01 K02 K03 K04");
  EXPECT_EQ(t.bar_row(), 1);
  t.keys({key::Down, key::Down});  // inside the page: the bar moves by itself
  EXPECT_EQ(t.bar_row(), 3);
  t.keys({key::PgDn});  // the page after, highlight row kept
  EXPECT_EQ(t.shown(), "K05 K06 K07 K08");
  EXPECT_EQ(t.bar_row(), 3);
  t.keys({key::PgDn});  // only two left: shown, the rest blank, bar on the last filled
  EXPECT_EQ(t.shown(), "K09 K10 - -");
  EXPECT_EQ(t.bar_row(), 2);
  t.keys({key::PgDn});  // nothing after: the bar goes to the last row
  EXPECT_EQ(t.shown(), "K09 K10 - -");
  t.keys({key::PgUp});  // the page ending just before K09
  EXPECT_EQ(t.shown(), "K05 K06 K07 K08");
  t.keys({key::Up, key::PgUp});  // exactly N before K05
  EXPECT_EQ(t.shown(), "K01 K02 K03 K04");
  EXPECT_EQ(t.bar_row(), 1);
  t.keys({key::Down, key::Down, key::Down, key::Down});  // scrolls by one: K02..K05
  EXPECT_EQ(t.shown(), "K02 K03 K04 K05");
  t.keys({key::PgUp});  // only one record before K02: the first page, the bar on its row
  EXPECT_EQ(t.shown(), "K01 K02 K03 K04");
  EXPECT_EQ(t.bar_row(), 4);
  t.keys({key::PgUp});  // at the top already: the bar to row 1
  EXPECT_EQ(t.shown(), "K01 K02 K03 K04");
  EXPECT_EQ(t.bar_row(), 1);
  t.keys({key::CtrlPgDn});
  EXPECT_EQ(t.shown(), "K07 K08 K09 K10");
  EXPECT_EQ(t.bar_row(), 4);
  t.keys({key::CtrlPgUp});
  EXPECT_EQ(t.shown(), "K01 K02 K03 K04");
  EXPECT_EQ(t.bar_row(), 1);
}

TEST(ListEngineTest, ScrollingByOneAtTheEndsOfThePage) {
  ListRig t(6);
  t.list.show_first();
  t.keys({key::Down, key::Down, key::Down, key::Down});  // the fourth Down is on the last row
  EXPECT_EQ(t.shown(), "K02 K03 K04 K05");
  EXPECT_EQ(t.bar_row(), 4);
  EXPECT_EQ(t.src.changes.back(), ListSource::Change::ScrolledUp);
  t.keys({key::Down, key::Down});  // end of the file: nothing happens
  EXPECT_EQ(t.shown(), "K03 K04 K05 K06");
  EXPECT_EQ(t.rig.term.beeps(), 0);
  t.keys({key::Up, key::Up, key::Up, key::Up});  // the fourth Up is on row 1
  EXPECT_EQ(t.shown(), "K02 K03 K04 K05");
  EXPECT_EQ(t.bar_row(), 1);
  EXPECT_EQ(t.src.changes.back(), ListSource::Change::ScrolledDown);
  t.keys({key::Up, key::Up});
  EXPECT_EQ(t.shown(), "K01 K02 K03 K04");
}

TEST(ListEngineTest, ExactlyNRecords) {
  ListRig t(N);
  t.list.show_first();
  t.keys({key::PgDn});
  EXPECT_EQ(t.shown(), "K01 K02 K03 K04");
  EXPECT_EQ(t.bar_row(), 4);  // PgDn moves the highlight to the last row
  t.keys({key::CtrlPgDn});
  EXPECT_EQ(t.shown(), "K01 K02 K03 K04");  // the same page
}

TEST(ListEngineTest, FewerThanNRecords) {
  ListRig t(2);
  t.list.show_first();
  EXPECT_EQ(t.shown(), "K01 K02 - -");
  t.keys({key::Down, key::Down, key::Down});  // the bar never goes past the last filled row
  EXPECT_EQ(t.bar_row(), 2);
  t.keys({key::CtrlPgUp, key::CtrlPgDn});  // the only page, the highlight on its last record
  EXPECT_EQ(t.shown(), "K01 K02 - -");
  EXPECT_EQ(t.bar_row(), 2);
  ListRig empty(0);
  empty.list.show_first();
  EXPECT_TRUE(empty.list.empty());
  EXPECT_EQ(empty.list.highlighted(), nullptr);
  EXPECT_EQ(empty.bar_row(), 0);
}

TEST(ListEngineTest, RebuildingFromARowThatIsGoneFillsBackwardsFromTheEnd) {
  ListRig t(10);
  t.list.show_first();
  t.keys({key::CtrlPgDn});        // K07..K10, bar on 4
  t.keys({key::Up});              // bar on 3
  t.src.keys.resize(6);           // K07.. deleted behind the list's back
  ASSERT_TRUE(t.list.refresh());  // nothing from K07 on: the last page
  EXPECT_EQ(t.shown(), "K03 K04 K05 K06");
  EXPECT_EQ(t.bar_row(), 3);  // the highlighted row number stays
}

TEST(ListEngineTest, KeepFullShowsTheLastNWhenAPageWouldRunShort) {
  ListRig t(10, {.fill = ListOptions::Fill::KeepFull});
  t.list.show_first();
  ASSERT_TRUE(t.list.show_at(t.src.entry(8)));  // K09: only K09, K10 ahead
  EXPECT_EQ(t.shown(), "K07 K08 K09 K10");
  EXPECT_EQ(t.bar_row(), 3);                    // the target stays highlighted
  ASSERT_TRUE(t.list.show_at(t.src.entry(2)));  // K03: a full page from it
  EXPECT_EQ(t.shown(), "K03 K04 K05 K06");
  EXPECT_EQ(t.bar_row(), 1);
  // A key looked up by value alone ("K085" lies between K08 and K09): K09 is highlighted.
  ASSERT_TRUE(t.list.show_at(PageEntry{0, "K085", {}, {}}));
  EXPECT_EQ(t.shown(), "K07 K08 K09 K10");
  EXPECT_EQ(t.bar_row(), 3);
  EXPECT_EQ(t.list.highlighted()->keys, "K09");
}

TEST(ListEngineTest, TheLocator) {
  ListRig t(10, {.locator_row = 2, .locator_col = 9, .locator_width = 3});
  t.list.show_first();
  t.keys({key::Down, 'K', '0', '7', '9'});  // the fourth character does not fit: ignored
  EXPECT_EQ(t.list.locator(), "K07");
  EXPECT_EQ(t.bar_row(), 1);  // typing puts the highlight on row 1
  EXPECT_EQ(t.rig.term.text(2, 9, 3), "K07");
  t.keys({key::Backspace, '5', key::Enter});
  EXPECT_EQ(t.shown(), "K05 K06 K07 K08");
  EXPECT_EQ(t.list.locator(), "K05");  // stays on screen after the search
  // A second Enter is an Enter on the highlighted row: reported, the locator cleared first.
  t.rig.term.push_key(key::Enter);
  ListEngine::Event e = t.list.accept();
  EXPECT_EQ(e.key, key::Enter);
  EXPECT_EQ(e.row, 1);
  EXPECT_EQ(t.list.locator(), "");
  // Past the last record: the last record alone.
  t.keys({'Z', key::Enter});
  EXPECT_EQ(t.shown(), "K10 - - -");
  // Any other key clears the locator and then does its own work.
  t.keys({'K', key::Down});
  EXPECT_EQ(t.list.locator(), "");
}

TEST(ListEngineTest, EscReachesTheHiddenStopAndAnAbortedReadEndsTheList) {
  ListRig t(10);
  t.list.show_first();
  t.rig.term.push_key(key::Esc);
  ListEngine::Event e = t.list.accept();
  EXPECT_EQ(e.key, key::Esc);
  EXPECT_EQ(e.field, t.first);
  t.src.abort_after = t.src.reads + 2;
  t.rig.term.push_key(key::PgDn);
  e = t.list.accept();
  EXPECT_TRUE(e.aborted);
  EXPECT_TRUE(t.list.aborted());
}

TEST(ListEngineTest, AFailedReadIsShownAndIsNoEndOfTheList) {
  ListRig t(10);
  t.src.bad = 6;  // K07 cannot be read
  std::vector<std::string> dialogs;
  t.rig.term.on_idle = [&](HeadlessTerminal& term) {
    const std::string screen = term.dump();
    const std::size_t at = screen.find("Program Stop");
    if (at == std::string::npos) return;
    dialogs.push_back(screen.substr(at, screen.find('\n', at) - at));
    term.push_key(key::Enter);  // go on
  };
  ASSERT_TRUE(t.list.show_first());
  EXPECT_TRUE(dialogs.empty());
  t.keys({key::PgDn});  // K05, K06, then the failure: what was read, one dialog
  ASSERT_EQ(dialogs.size(), 1u);
  EXPECT_NE(dialogs[0].find("Program Stop  TEST File System Error (disk I/O error)"), std::string::npos);
  EXPECT_EQ(t.shown(), "K05 K06 - -");
  EXPECT_TRUE(t.list.failed());
  t.keys({key::Down, key::Down});  // onto K06, then the read past it fails: nothing happens
  EXPECT_EQ(dialogs.size(), 2u);
  EXPECT_EQ(t.shown(), "K05 K06 - -");
  t.keys({key::CtrlPgDn});  // from the end back to the failure: no fall back to the first page
  EXPECT_EQ(dialogs.size(), 3u);
  EXPECT_EQ(t.shown(), "K08 K09 K10 -");
  t.keys({key::PgUp});  // nothing could be read before K08: the page stays
  EXPECT_EQ(dialogs.size(), 4u);
  EXPECT_EQ(t.shown(), "K08 K09 K10 -");
  t.keys({key::CtrlPgUp});  // a page that reads well clears the failure
  EXPECT_EQ(dialogs.size(), 4u);
  EXPECT_FALSE(t.list.failed());

  // Nothing readable at all: an empty page the procedure can tell from an empty file.
  ListRig u(10);
  u.src.bad = 0;
  u.rig.term.on_idle = [](HeadlessTerminal& term) {
    if (term.dump().find("Program Stop") != std::string::npos) term.push_key(key::Enter);
  };
  ASSERT_TRUE(u.list.show_first());
  EXPECT_TRUE(u.list.empty());
  EXPECT_TRUE(u.list.failed());
}

}  // namespace
}  // namespace rostella::test
