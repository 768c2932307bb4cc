// The name list through the headless terminal: rows, ditto marks across paging and scrolling,
// the two orders, the locator, the filtered modes and the Start/Stop marking.
#include <gtest/gtest.h>

#include <cstdio>
#include <filesystem>
#include <fstream>

#include "names_support.hpp"
#include "procedures/catalogue.hpp"

namespace rostella {
namespace {

using testing::add_category;
using testing::add_name;
using testing::clip;
using testing::ListRows;
using testing::Name;
using testing::stages;
using testing::TestApp;

std::string numbered(const char* stem, int i) {
  char buf[32];
  std::snprintf(buf, sizeof buf, "%s%02d", stem, i);
  return buf;
}

std::vector<std::string> expected(std::initializer_list<std::string> shown, std::size_t rows = 12) {
  std::vector<std::string> v(shown);
  v.resize(rows);
  return v;
}

TEST(NameList, DittoMarksAcrossPagingAndScrolling) {
  TestApp t;
  for (int i = 1; i <= 11; ++i) add_name(t.app, {.last = numbered("Adams", i)});
  for (int i = 0; i < 3; ++i) add_name(t.app, {.first = "John", .last = "Smith"});
  ListRows rows{t.term};
  t.app.NAME_LIST_MODE = NAME_LIST_ALL;

  // Down past the last row brings the second Smith in as a repeat.
  for (int i = 0; i < 12; ++i) t.term.push_key(key::Down);
  t.call(SHOW_NME, false);
  EXPECT_EQ(rows.col1(11), "Smith, John");
  EXPECT_EQ(rows.col1(12), "   \"");

  // A page that starts with a repeat shows it in full; Up on its first row brings the first
  // Smith back on top and turns the old top row into a ditto mark.
  TestApp u;
  for (int i = 1; i <= 11; ++i) add_name(u.app, {.last = numbered("Adams", i)});
  for (int i = 0; i < 3; ++i) add_name(u.app, {.first = "John", .last = "Smith"});
  ListRows urows{u.term};
  u.app.NAME_LIST_MODE = NAME_LIST_ALL;
  u.term.push_key(key::PgDn);
  bool checked = false;
  u.term.on_idle = [&](HeadlessTerminal& term) {
    if (checked) return;
    checked = true;
    EXPECT_EQ(urows.col1s(3), (std::vector<std::string>{"Smith, John", "   \"", ""}));
    term.push_key(key::Up);
  };
  u.call(SHOW_NME, false);
  EXPECT_EQ(urows.col1s(4), (std::vector<std::string>{"Smith, John", "   \"", "   \"", ""}));
}

TEST(NameList, CompanyOnlyNameInBothOrdersAndTheCountryColumn) {
  TestApp t;
  add_name(t.app, {.company = "Acme Tools", .addr1 = "1 Main St", .zip = "12345"});
  add_name(t.app,
           {.first = "Ann", .last = "Baker", .company = "Zeta Corp", .zip = "54321", .country = "Canada"});
  add_name(t.app, {.first = "Carl", .last = "Cole", .addr1 = "9 Elm St", .zip = "99999"});
  ListRows rows{t.term};
  t.app.NAME_LIST_MODE = NAME_LIST_ALL;
  t.call(SHOW_NME, false);
  EXPECT_EQ(clip(t.term.text(2, 3, 13)), "Name Order");
  EXPECT_EQ(t.term.text(3, 47, 29), "    3 Names on File          ");
  EXPECT_EQ(clip(t.term.text(21, 5, 12)), "Company Only");
  EXPECT_EQ(rows.marker(1), "*");
  EXPECT_EQ(rows.col1(1), "Acme Tools");
  EXPECT_EQ(rows.col2(1), "1 Main St");
  EXPECT_EQ(rows.col1(2), "Baker, Ann");
  EXPECT_EQ(rows.col2(2), "Zeta Corp");
  EXPECT_EQ(rows.last_column(1), "12345");
  EXPECT_EQ(rows.last_column(2), "Canada");
  EXPECT_EQ(rows.col2(3), "9 Elm St");

  // F7: company order, and it is still in force when the list is opened again.
  t.term.push_keys({key::F7, key::Esc});
  t.call(SHOW_NME);
  t.call(SHOW_NME, false);
  EXPECT_EQ(clip(t.term.text(2, 3, 13)), "Company Order");
  EXPECT_EQ(clip(t.term.text(21, 5, 12)), "No Company");
  EXPECT_EQ(clip(t.term.text(6, 5, 7)), "Company");
  EXPECT_EQ(clip(t.term.text(24, 30, 12)), "By Name");
  EXPECT_EQ(rows.col1s(3), (std::vector<std::string>{"Acme Tools", "Cole, Carl", "Zeta Corp"}));
  EXPECT_EQ(rows.marker(1), "");
  EXPECT_EQ(rows.marker(2), "*");
  EXPECT_EQ(rows.col2(3), "Baker, Ann");
}

TEST(NameList, LocatorFindsTheFirstNameAtOrAfterWhatWasTyped) {
  TestApp t;
  for (const char* last : {"Adams", "Smart", "smith", "Smithers", "Taylor", "Young"})
    add_name(t.app, {.last = last});
  ListRows rows{t.term};
  t.app.NAME_LIST_MODE = NAME_LIST_ALL;
  t.term.push_text("SMI");
  t.term.push_key(key::Enter);
  t.call(SHOW_NME, false);
  EXPECT_EQ(rows.col1s(), expected({"smith", "Smithers", "Taylor", "Young"}));
  EXPECT_EQ(t.term.text(3, 9, 10), "SMI       ");
  EXPECT_EQ(rows.highlighted(), 1);

  // Past the last name: the last name alone.
  TestApp u;
  for (const char* last : {"Adams", "Smart", "Young"}) add_name(u.app, {.last = last});
  ListRows urows{u.term};
  u.app.NAME_LIST_MODE = NAME_LIST_ALL;
  u.term.push_text("zz");
  u.term.push_key(key::Enter);
  u.call(SHOW_NME, false);
  EXPECT_EQ(urows.col1s(), expected({"Young"}));

  // An eleventh character is ignored.
  TestApp w;
  add_name(w.app, {.last = "Adams"});
  w.app.NAME_LIST_MODE = NAME_LIST_ALL;
  w.term.push_text("abcdefghijk");
  w.call(SHOW_NME, false);
  EXPECT_EQ(w.term.text(3, 9, 11), "abcdefghij ");
}

TEST(NameList, PasteOnTheListGoesIntoTheLocatorAsTyped) {
  TestApp t;
  for (const char* last : {"Adams", "Smithers", "Smithson", "Smithsonian", "Taylor"})
    add_name(t.app, {.last = last});
  ListRows rows{t.term};
  t.app.NAME_LIST_MODE = NAME_LIST_ALL;
  int beeps_before_enter = -1;
  t.term.push_text("Sm");
  t.term.push_paste("ithsonian Institution");  // cut at the locator's ten characters, no beep
  stages(t.term, {[&](HeadlessTerminal& term) {
           beeps_before_enter = term.beeps();
           term.push_key(key::Enter);
         }});
  t.call(SHOW_NME, false);
  EXPECT_EQ(beeps_before_enter, 0);
  EXPECT_EQ(t.term.text(3, 9, 10), "Smithsonia");
  EXPECT_EQ(rows.col1s(2), (std::vector<std::string>{"Smithsonian", "Taylor"}));

  // A paste that held characters the code page could not keep: what it could, and one beep.
  TestApp u;
  add_name(u.app, {.last = "Adams"});
  u.app.NAME_LIST_MODE = NAME_LIST_ALL;
  u.term.push_paste("Lodz", 2);
  u.call(SHOW_NME, false);
  EXPECT_EQ(u.term.text(3, 9, 10), "Lodz      ");
  EXPECT_EQ(u.term.beeps(), 1);
}

TEST(NameList, ADamagedFileReachesTheStopDialogInsteadOfEndingTheListShort) {
  TestApp t;
  NamesFile& file = t.app.names_file;
  ASSERT_TRUE(file.begin_batch(400));
  for (int i = 0; i < 400; ++i) {
    NameRecord n;
    n.NAM_LAST = numbered("Name", i);
    n.NAM_ADDR1 = std::string(30, static_cast<char>('a' + i % 26));  // a few names a page
    fix_keys(n);
    ASSERT_TRUE(file.add(n)) << file.error_text();
  }
  const std::filesystem::path path = file.path();
  file.close();  // everything into the file itself
  {
    // The second half of the file's pages zeroed, as a failing disk leaves them.
    const auto size = std::filesystem::file_size(path);
    std::fstream io(path, std::ios::in | std::ios::out | std::ios::binary);
    const auto from = size / 2 / 4096 * 4096;
    io.seekp(static_cast<std::streamoff>(from));
    const std::string zeros(size - from, '\0');
    io.write(zeros.data(), static_cast<std::streamsize>(zeros.size()));
  }
  ASSERT_TRUE(file.open(path)) << file.error_text();

  t.app.NAME_LIST_MODE = NAME_LIST_ALL;
  std::string dialog;
  int pages = 0;
  t.term.on_idle = [&](HeadlessTerminal& term) {
    std::string shown;
    for (int r = 1; r <= 25 && shown.empty(); ++r) {
      const std::string row = term.row_text(r);
      const std::size_t at = row.find("Program Stop");
      if (at != std::string::npos) shown = clip(row.substr(at, row.find('\xBA', at) - at));
    }
    if (!shown.empty()) {
      if (dialog.empty()) dialog = shown;
      return term.push_key(key::Enter);  // go on
    }
    term.push_key(!dialog.empty() || ++pages > 40 ? key::Esc : key::PgDn);
  };
  t.call(SHOW_NME, false);
  EXPECT_EQ(dialog, "Program Stop  NAMES File System Error (database disk image is malformed)");
  EXPECT_LE(pages, 40) << "the list paged to its end without a word";
}

TEST(NameList, LocatorInCompanyOrder) {
  TestApp t;
  t.app.name_list_company_order = true;
  add_name(t.app, {.last = "Zed", .company = "Acme"});
  add_name(t.app, {.last = "Young", .company = "Bolt"});
  add_name(t.app, {.last = "Brown"});  // sorts as "Brown" in company order
  ListRows rows{t.term};
  t.app.NAME_LIST_MODE = NAME_LIST_ALL;
  t.term.push_text("bo");
  t.term.push_key(key::Enter);
  t.call(SHOW_NME, false);
  EXPECT_EQ(rows.col1s(3), (std::vector<std::string>{"Bolt", "Brown", ""}));
}

TEST(NameList, FilteredViewShowsOnlyTheSelectionCategory) {
  TestApp t;
  add_category(t.app, "VIP", "Very important");
  add_name(t.app, {.last = "Adams"});
  add_name(t.app, {.last = "Baker", .cats = {"X", "", "", "", "", "", "", "VIP"}});
  add_name(t.app, {.last = "Cole", .cats = {"VIP"}});
  t.app.set.SET_CATEGORY = "VIP";
  t.app.NAME_LIST_MODE = NAME_LIST_SELECTED;
  ListRows rows{t.term};
  t.call(SHOW_NME, false);
  EXPECT_EQ(rows.col1s(3), (std::vector<std::string>{"Baker", "Cole", ""}));
  EXPECT_EQ(t.term.text(3, 35, 10), "View: VIP ");
  EXPECT_EQ(clip(t.term.text(3, 47, 30)), "Very important");
  EXPECT_EQ(clip(t.term.text(24, 58, 9)), "Selection");
}

TEST(NameList, F9RebuildsOnlyWhenTheSelectionCategoryChanged) {
  TestApp t;
  add_category(t.app, "A", "Group A");
  add_category(t.app, "B", "Group B");
  for (const char* last : {"Adams", "Baker", "Cole", "Dunn"}) add_name(t.app, {.last = last, .cats = {"A"}});
  add_name(t.app, {.last = "Evans", .cats = {"B"}});
  t.app.set.SET_CATEGORY = "A";
  ASSERT_TRUE(t.app.setup_file.write(t.app.set));
  t.app.NAME_LIST_MODE = NAME_LIST_SELECTED;
  ListRows rows{t.term};
  int row_after_cancel = 0;
  std::vector<std::string> after_change;
  stages(t.term,
         {
             [](HeadlessTerminal& term) {
               term.push_keys({key::Down, key::Down, key::F9});
             },
             [](HeadlessTerminal& term) { term.push_key(key::ShiftEsc); },  // Selection left as it was
             [&](HeadlessTerminal& term) {
               row_after_cancel = rows.highlighted();
               term.push_key(key::F9);
             },
             [](HeadlessTerminal& term) {
               term.push_text("B");
               term.push_key(key::ShiftEnter);
             },
             [&](HeadlessTerminal& term) {
               after_change = rows.col1s(2);
               term.push_key(key::Esc);
             },
         });
  t.call(SHOW_NME);
  EXPECT_EQ(row_after_cancel, 3);
  EXPECT_EQ(after_change, (std::vector<std::string>{"Evans", ""}));
  EXPECT_EQ(t.app.set.SET_CATEGORY.clipped(), "B");
}

TEST(NameList, EscDuringAFilteredReadStopsTheList) {
  TestApp t;
  for (int i = 1; i <= 30; ++i) add_name(t.app, {.last = numbered("Name", i)});
  add_name(t.app, {.last = "Zulu", .cats = {"RARE"}});
  t.app.set.SET_CATEGORY = "RARE";
  t.app.NAME_LIST_MODE = NAME_LIST_SELECTED;
  // Esc while the first page is read, then Y: the list is left at once. Without the poll the
  // page would show Zulu, Esc would leave it and the Y would still be waiting.
  t.term.push_keys({key::Esc, 'Y'});
  t.call(SHOW_NME);
  EXPECT_EQ(t.term.pending(), 0u);
  EXPECT_NE(t.term.dump().find("Quit this? Y/N"), std::string::npos);
}

// The filtered modes poll the keyboard while they read, and a key other than Esc read by the poll
// is dropped: keys for the list are given once it waits.
void keys_when_waiting(HeadlessTerminal& term, std::initializer_list<KeyCode> keys) {
  term.on_idle = [v = std::vector<KeyCode>(keys), done = false](HeadlessTerminal& t) mutable {
    if (done) return;
    done = true;
    for (KeyCode k : v) t.push_key(k);
  };
}

TEST(NameList, StartAndStopMarks) {
  auto setup = [](TestApp& t) {
    for (const char* last : {"Adams", "Baker", "Cole", "Dunn"}) add_name(t.app, {.last = last});
    t.app.NAME_LIST_MODE = NAME_LIST_START_STOP;
  };
  {
    TestApp t;
    setup(t);
    keys_when_waiting(t.term, {key::Down, key::F2, key::Down, key::Down, key::F3, key::Enter});
    t.call(SHOW_NME);
    EXPECT_EQ(t.app.RANGE_STATE, RANGE_START_STOP);
    EXPECT_EQ(t.app.RANGE_LABEL.clipped(), "Start/Stop");
    EXPECT_EQ(t.app.nam.NAM_LAST.clipped(), "Baker");
    NameRecord stop;
    ASSERT_TRUE(t.app.names_file.get(t.app.STOP_NAME_PTR, stop));
    EXPECT_EQ(stop.NAM_LAST.clipped(), "Dunn");
    EXPECT_EQ(clip(t.term.text(21, 57, 23)), "Baker");
    EXPECT_EQ(clip(t.term.text(22, 56, 23)), "Dunn");
  }
  {
    TestApp t;
    setup(t);
    keys_when_waiting(t.term, {key::Down, key::F2, key::Down, key::F3, key::Esc});
    t.call(SHOW_NME);
    EXPECT_EQ(t.app.RANGE_STATE, RANGE_NONE);
    EXPECT_TRUE(t.app.RANGE_LABEL.blank());
  }
  {
    // Only a stop name; then NAME_LIST_DATE_NAME, where F2 does nothing and F3 marks the tied name.
    TestApp t;
    setup(t);
    keys_when_waiting(t.term, {key::F3, key::Enter});
    t.call(SHOW_NME);
    EXPECT_EQ(t.app.RANGE_STATE, RANGE_STOP);
    EXPECT_EQ(t.app.RANGE_LABEL.clipped(), "Stop Name");
    t.app.NAME_LIST_MODE = NAME_LIST_DATE_NAME;
    keys_when_waiting(t.term, {key::F2, key::Down, key::F3, key::Enter});
    t.call(SHOW_NME);
    EXPECT_EQ(t.app.RANGE_STATE, RANGE_STOP);
    EXPECT_EQ(t.app.RANGE_LABEL.clipped(), "Date Name");
    NameRecord tied;
    ASSERT_TRUE(t.app.names_file.get(t.app.STOP_NAME_PTR, tied));
    EXPECT_EQ(tied.NAM_LAST.clipped(), "Baker");
  }
  {
    // No name in the selection category: the chooser returns at once.
    TestApp t;
    setup(t);
    t.app.set.SET_CATEGORY = "NONE";
    t.call(SHOW_NME);
    EXPECT_EQ(t.app.RANGE_STATE, RANGE_NONE);
  }
}

TEST(NameList, EmptyListOpensTheAddFormAndLeavesWhenItIsCancelled) {
  TestApp t;
  t.app.NAME_LIST_MODE = NAME_LIST_ALL;
  t.term.push_key(key::ShiftEsc);
  t.call(SHOW_NME);
  EXPECT_NE(t.term.dump().find("Update Name"), std::string::npos);
  EXPECT_EQ(t.app.names_file.count(), 0);
}

}  // namespace
}  // namespace rostella

namespace rostella {
namespace {

TEST(GetName, UndoesTheKeyCopiesAndGivesTheCompanyForACompanyOnlyName) {
  TestApp t;
  const std::int32_t company_only = add_name(t.app, {.company = "Consolidated Widgets Worldwide"});
  const std::int32_t person = add_name(t.app, {.title = "Dr", .last = "Smith"});
  t.app.LAYOUT_CODE = LAYOUT_SCREEN;
  GET_NAME(t.app, company_only);
  EXPECT_EQ(t.app.names_file.error_code(), 0);
  EXPECT_TRUE(t.app.nam.NAM_LAST.blank());
  EXPECT_EQ(t.app.NAME_LINE.clipped(), "Consolidated Widgets Worldwide");
  GET_NAME(t.app, person);
  EXPECT_TRUE(t.app.nam.NAM_COMPANY.blank());
  EXPECT_EQ(t.app.NAME_LINE.clipped(), "Smith, (Dr)");
  t.app.LAYOUT_CODE = LAYOUT_LABEL;
  GET_NAME(t.app, person);
  EXPECT_EQ(t.app.NAME_LINE.clipped(), "Dr Smith");
  GET_NAME(t.app, 999);
  EXPECT_NE(t.app.names_file.error_code(), 0);  // the caller tests the read
}

}  // namespace
}  // namespace rostella
