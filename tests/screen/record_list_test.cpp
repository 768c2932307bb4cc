// The list loop over an in-memory file: the empty list's add form, a row gone behind the list's
// back, the two placements after a delete, a pick, and the screen's own keys.
#include "screen/record_list.hpp"

#include <gtest/gtest.h>

#include <algorithm>
#include <functional>
#include <optional>
#include <utility>
#include <vector>

#include "list_window.hpp"
#include "screen/update_protocol.hpp"

namespace rostella::test {
namespace {

// A file of (key, record number) in key order; record numbers are never reused.
struct MemoryFile : ListSource {
  std::vector<std::pair<std::string, std::int32_t>> rows;
  std::int32_t last_recno = 0;
  std::size_t pos = 0;

  std::int32_t add(const std::string& key) {
    const std::pair<std::string, std::int32_t> r{key, ++last_recno};
    rows.insert(std::lower_bound(rows.begin(), rows.end(), r), r);
    return last_recno;
  }
  void remove(std::int32_t recno) {
    std::erase_if(rows, [&](const auto& r) { return r.second == recno; });
  }
  const std::string* find(std::int32_t recno) const {
    for (const auto& r : rows)
      if (r.second == recno) return &r.first;
    return nullptr;
  }
  static PageEntry entry(const std::pair<std::string, std::int32_t>& r) {
    return {r.second, r.first, r.first, {}};
  }
  std::size_t lower(const PageEntry& e, std::int32_t recno) const {
    return static_cast<std::size_t>(std::lower_bound(rows.begin(), rows.end(), std::pair{e.keys, recno}) -
                                    rows.begin());
  }
  void seek_start() override { pos = 0; }
  void seek_end() override { pos = rows.size(); }
  void seek_before(const PageEntry& e) override { pos = lower(e, e.recno); }
  void seek_after(const PageEntry& e) override { pos = lower(e, e.recno + 1); }
  ReadResult next(PageEntry& out) override {
    if (pos >= rows.size()) return ReadResult::End;
    out = entry(rows[pos++]);
    return ReadResult::Ok;
  }
  ReadResult prev(PageEntry& out) override {
    if (pos == 0) return ReadResult::End;
    out = entry(rows[--pos]);
    return ReadResult::Ok;
  }
};

// The list's buffer and form. The form does what `on_form` says with ACTION and the buffer.
struct Handler : RecordListHandler {
  MemoryFile& file;
  std::int16_t& ACTION;
  std::string buffer;
  std::int32_t current = 0;         // the record last read or added
  std::vector<std::int16_t> forms;  // the ACTION of every form called
  std::function<void()> on_form;
  std::function<ListStep(const ListEngine::Event&)> on_key;

  Handler(MemoryFile& f, std::int16_t& action) : file(f), ACTION(action) {}

  ReadResult fetch(std::int32_t recno) override {
    const std::string* k = file.find(recno);
    if (!k) return ReadResult::End;
    buffer = *k;
    current = recno;
    return ReadResult::Ok;
  }
  void clear() override { buffer.clear(); }
  void form() override {
    forms.push_back(ACTION);
    if (on_form) on_form();
  }
  PageEntry saved(std::int32_t recno) override { return {recno ? recno : current, buffer, buffer, {}}; }
  ListStep key(const ListEngine::Event& e) override { return on_key ? on_key(e) : ListStep::Stay; }
};

struct Rig2 : ListWindow {
  MemoryFile file;
  ListEngine list{form, lst, file};
  std::int16_t ACTION = 7;  // the caller's
  Handler h{file, ACTION};

  explicit Rig2(std::initializer_list<const char*> keys) {
    for (const char* k : keys) file.add(k);
  }
  // Builds the first page, feeds the keys and browses until the list ends (or the keys ran out).
  std::optional<ListEnd> browse(std::initializer_list<KeyCode> keys, RecordListRules rules = {}) {
    rig.term.push_keys(keys);
    list.show_first();
    try {
      return browse_records(list, rules, h, ACTION);
    } catch (const ScriptExhausted&) {
      return std::nullopt;
    }
  }
};

TEST(RecordList, AnEmptyListOpensTheAddFormAndEndsUnlessARecordIsListed) {
  {  // cancelled: the list ends, ACTION is the caller's again
    Rig2 t({});
    EXPECT_EQ(t.browse({}), ListEnd::Empty);
    EXPECT_EQ(t.h.forms, std::vector<std::int16_t>{ACTION_ADD});
    EXPECT_EQ(t.ACTION, 7);
  }
  {  // completed, but nothing listed (a filter refused it, a write failed): the list ends
    Rig2 t({});
    t.h.on_form = [&] { t.ACTION = ACTION_DONE; };
    EXPECT_EQ(t.browse({}), ListEnd::Empty);
    EXPECT_EQ(t.h.forms.size(), 1u);
  }
  {  // completed: the record added is shown and the list goes on
    Rig2 t({});
    t.h.on_form = [&] {
      t.h.current = t.file.add("K05");
      t.h.buffer = "K05";
      t.ACTION = ACTION_DONE;
    };
    EXPECT_EQ(t.browse({key::Esc}), ListEnd::Escaped);
    EXPECT_EQ(t.shown(), "K05 - - -");
    EXPECT_EQ(t.ACTION, 7);
  }
}

TEST(RecordList, EnterOnARowGoneMeanwhileRefreshesThePageWithoutTheForm) {
  Rig2 t({"K01", "K02", "K03"});
  t.h.on_key = [&](const ListEngine::Event&) { return ListStep::Leave; };
  t.list.show_first();
  t.file.remove(3);  // behind the list's back: the page still shows K03
  t.rig.term.push_keys({key::Down, key::Down, key::Enter, key::F2});
  EXPECT_EQ(browse_records(t.list, {}, t.h, t.ACTION), ListEnd::Left);
  EXPECT_TRUE(t.h.forms.empty());
  EXPECT_EQ(t.shown(), "K01 K02 - -");
  EXPECT_EQ(t.bar_row(), 2);
}

TEST(RecordList, AfterADeleteThePageStartsAboveTheRecordOrStaysWhereItWas) {
  auto deleting = [](Rig2& t) {
    t.h.on_form = [&t] {
      if (t.ACTION == ACTION_DELETE) t.file.remove(t.h.current);
      t.ACTION = ACTION_DONE;
    };
  };
  {  // the first row of a later page: the page starts at the record before it
    Rig2 t({"K01", "K02", "K03", "K04", "K05", "K06"});
    deleting(t);
    EXPECT_EQ(t.browse({key::PgDn, key::Del, key::Esc}), ListEnd::Escaped);
    EXPECT_EQ(t.h.forms, std::vector<std::int16_t>{ACTION_DELETE});
    EXPECT_EQ(t.shown(), "K04 K06 - -");
    EXPECT_EQ(t.bar_row(), 1);
  }
  {  // a middle row: the page starts at the row above it
    Rig2 t({"K01", "K02", "K03", "K04", "K05", "K06"});
    deleting(t);
    EXPECT_EQ(t.browse({key::Down, key::Down, key::Del, key::Esc}), ListEnd::Escaped);
    EXPECT_EQ(t.shown(), "K02 K04 K05 K06");
    EXPECT_EQ(t.bar_row(), 1);
  }
  {  // the same page, the highlight on the same row
    Rig2 t({"K01", "K02", "K03", "K04", "K05", "K06"});
    deleting(t);
    const RecordListRules same{.after_delete = RecordListRules::AfterDelete::SamePage};
    EXPECT_EQ(t.browse({key::Down, key::Down, key::Del, key::Esc}, same), ListEnd::Escaped);
    EXPECT_EQ(t.shown(), "K01 K02 K04 K05");
    EXPECT_EQ(t.bar_row(), 3);
  }
}

TEST(RecordList, APickReadsTheRecordAndAChooserGivesTheEditKeysToTheScreen) {
  {
    Rig2 t({"K01", "K02"});
    EXPECT_EQ(t.browse({key::Down, key::Enter}, {.enter_picks = true}), ListEnd::Picked);
    EXPECT_EQ(t.h.buffer, "K02");
    EXPECT_EQ(t.ACTION, ACTION_DONE);
    EXPECT_TRUE(t.h.forms.empty());
  }
  {
    Rig2 t({"K01", "K02"});
    std::vector<KeyCode> seen;
    t.h.on_key = [&](const ListEngine::Event& e) {
      seen.push_back(e.key);
      return e.key == key::Enter ? ListStep::Leave : ListStep::Stay;
    };
    EXPECT_EQ(t.browse({key::Ins, key::Del, key::F3, key::Enter}, {.edits = false}), ListEnd::Left);
    EXPECT_EQ(seen, (std::vector<KeyCode>{key::Ins, key::Del, key::F3, key::Enter}));
    EXPECT_TRUE(t.h.forms.empty());
    EXPECT_EQ(t.ACTION, 7);
  }
}

}  // namespace
}  // namespace rostella::test
