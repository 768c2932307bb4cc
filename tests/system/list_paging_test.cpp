// Where the bar lands after Ctrl-PgDn and PgUp on each kind of list, shown by what the next Del
// deletes: the records of each list are numbered in list order, and the test reads back which
// one is gone from the file.
#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

#include "dates_support.hpp"
#include "names_support.hpp"
#include "procedures/catalogue.hpp"
#include "support/test_app.hpp"

namespace rostella {
namespace {

using testing::add_date;
using testing::add_name;
using testing::TestApp;
using testing::two;

struct ListKind {
  const char* name;
  int rows;  // N, the lines of one page
  // Adds records 1..n in list order and makes the list's mode; returns each one's record number.
  std::function<std::vector<std::int32_t>(App&, int)> fill;
  std::function<void(App&)> run;
  std::function<bool(App&, std::int32_t)> on_file;
};

// Dates 01/01, 01/02 ... tied to one name (or to none), of one kind.
std::vector<std::int32_t> add_dates(App& app, int n, std::int32_t name, const char* kind) {
  std::vector<std::int32_t> out;
  for (int i = 1; i <= n; ++i)
    out.push_back(add_date(app, {"01" + two(i), "", "Event " + two(i), name, kind}));
  return out;
}

std::vector<std::int32_t> dates_of_a_name(App& app, int n, std::uint8_t mode, const char* kind) {
  const std::int32_t who = add_name(app, {.first = "Ann", .last = "Lee"});
  std::vector<std::int32_t> out = add_dates(app, n, who, kind);
  EXPECT_TRUE(app.names_file.get(who, app.nam));
  app.DATE_VIEW_MODE = mode;
  return out;
}

template <class File>
bool has_record(File& file, std::int32_t recno) {
  typename File::Record r;
  return file.get(recno, r);
}

bool date_on_file(App& app, std::int32_t recno) {
  return has_record(app.dates_file, recno);
}

const std::vector<ListKind>& kinds() {
  static const std::vector<ListKind> all = {
      {"names", 12,
       [](App& app, int n) {
         std::vector<std::int32_t> out;
         for (int i = 1; i <= n; ++i) out.push_back(add_name(app, {.last = "Name" + two(i)}));
         app.NAME_LIST_MODE = NAME_LIST_ALL;
         return out;
       },
       [](App& app) { SHOW_NME(app); },
       [](App& app, std::int32_t recno) { return has_record(app.names_file, recno); }},
      {"categories", 18,
       [](App& app, int n) {
         std::vector<std::int32_t> out;
         for (int i = 1; i <= n; ++i) {
           testing::add_category(app, "C" + two(i), "Category " + two(i));
           out.push_back(app.cats_file.record_number());
         }
         app.ACTION = 0;
         return out;
       },
       [](App& app) { SHOW_CAT(app); },
       [](App& app, std::int32_t recno) { return has_record(app.cats_file, recno); }},
      {"all dates", 16,
       [](App& app, int n) {
         app.DATE_VIEW_MODE = DATE_VIEW_ALL;
         return add_dates(app, n, 0, "D");
       },
       [](App& app) { SHOW_DAT(app); }, date_on_file},
      {"a name's dates", 14,
       [](App& app, int n) { return dates_of_a_name(app, n, DATE_VIEW_NAME_DATES, "D"); },
       [](App& app) { SHOW_DTE(app); }, date_on_file},
      {"a name's notes", 14,
       [](App& app, int n) { return dates_of_a_name(app, n, DATE_VIEW_NAME_NOTES, "N"); },
       [](App& app) { SHOW_DTE(app); }, date_on_file},
  };
  return all;
}

// Runs the list with `records` records over the keys, then Del and Enter (the delete form's
// confirmation) and Esc; returns which records (1 = first in list order) are gone.
std::vector<int> deleted_after(const ListKind& kind, int records, std::initializer_list<KeyCode> keys) {
  TestApp t;
  const std::vector<std::int32_t> recnos = kind.fill(t.app, records);
  t.term.push_keys(keys);
  t.term.push_keys({key::Del, key::Enter, key::Esc});
  t.call(kind.run);
  std::vector<int> gone;
  for (std::size_t i = 0; i < recnos.size(); ++i)
    if (!kind.on_file(t.app, recnos[i])) gone.push_back(static_cast<int>(i) + 1);
  return gone;
}

TEST(ListPaging, CtrlPgDnOnAListShorterThanAPagePutsTheBarOnTheLastRecord) {
  for (const ListKind& kind : kinds()) {
    SCOPED_TRACE(kind.name);
    const int records = kind.rows - 3;
    EXPECT_EQ(deleted_after(kind, records, {key::CtrlPgDn}), std::vector<int>{records});
    // PgDn in the same place has always gone to the last line.
    EXPECT_EQ(deleted_after(kind, records, {key::CtrlPgUp, key::PgDn}), std::vector<int>{records});
  }
}

TEST(ListPaging, PgUpOntoAFirstPageReachedEarlyKeepsTheBarsLine) {
  for (const ListKind& kind : kinds()) {
    SCOPED_TRACE(kind.name);
    const int records = kind.rows + 3;
    // The last page holds 4..N+3; Up puts the bar on line N-1; only three records lie before
    // the page, so PgUp shows the first page, with the bar still on line N-1.
    EXPECT_EQ(deleted_after(kind, records, {key::CtrlPgDn, key::Up, key::PgUp}),
              std::vector<int>{kind.rows - 1});
    // On the first page already, PgUp takes the bar to line 1.
    EXPECT_EQ(deleted_after(kind, records, {key::CtrlPgUp, key::Down, key::Down, key::PgUp}),
              std::vector<int>{1});
  }
}

}  // namespace
}  // namespace rostella
