// Every kind of bulk run taken back by `rostella restore`: the change of categories, the mass
// name delete, the mass date add, the date deletes and the import, each run on the sample names
// as a user would start it, then restored, leaves every record of both files as it was, under its
// own record number.
#include <gtest/gtest.h>

#include <fstream>
#include <map>
#include <sstream>

#include "procedures/catalogue.hpp"
#include "programs/command_line.hpp"
#include "support/test_app.hpp"

namespace rostella {
namespace {

using testing::TestApp;

struct Files {
  std::map<std::int32_t, NameRecord> names;
  std::map<std::int32_t, DateRecord> dates;
  bool operator==(const Files&) const = default;
};

Files files_of(App& app) {
  Files f;
  NameRecord n;
  app.names_file.set_before_first(NameKey::Name);
  while (app.names_file.next(n)) f.names[app.names_file.record_number()] = n;
  DateRecord d;
  app.dates_file.set_before_first(DateKey::Date);
  while (app.dates_file.next(d)) f.dates[app.dates_file.record_number()] = d;
  return f;
}

// `rostella restore 1` on the folder: the newest run taken back.
std::string restore_newest(const TestApp& t) {
  CommandLine cl;
  cl.command = CommandLine::Command::Restore;
  cl.dir = t.dir.path();
  cl.run = 1;
  std::ostringstream out, err;
  FixedClock clock(testing::test_now());
  EXPECT_EQ(run_command(cl, out, err, clock), kExitDone) << err.str();
  return out.str();
}

void type(HeadlessTerminal& term, std::string_view keys) {
  for (char c : keys) term.push_key(c == '|' ? key::Enter : static_cast<unsigned char>(c));
}

TEST(RestoreRuns, EachKindOfBulkRunIsTakenBackWhole) {
  const struct {
    const char* what;
    void (*run)(TestApp&);
    const char* status;  // how the run ended, the start of its message
  } kinds[] = {
      {"change of categories: FAM taken out of the names",
       [](TestApp& t) {
         type(t.term, "FAM||Y|");
         t.call(REV_CATS);
       },
       "Revised"},
      {"mass name delete of the club members",
       [](TestApp& t) {
         t.app.set.SET_CATEGORY = "CLUB";
         type(t.term, "Y|");
         t.call(NAME_DEL);
       },
       "Deleted 5"},
      {"mass date add: the first Monday of each month",
       [](TestApp& t) {
         type(t.term, "01011231|2|1|Staff meeting   Room 4|||Bring the figures||");
         t.call(MASS_DTE);
       },
       "Added 12"},
      {"import of two lines",
       [](TestApp& t) {
         std::ofstream(t.dir / "IMPORT.FIL") << "\"\",\"Ann\",\"Archer\",\"\",\"1 Road\",\"\",\"Town\"\r\n"
                                                "\"\",\"\",\"\",\"Zeta Ltd\",\"2 Road\",\"\",\"Town\"\r\n";
         t.call(IMPORT);
       },
       "Imported 2"},
  };
  for (const auto& k : kinds) {
    TestApp t(TestApp::Data::Sample);
    const Files before = files_of(t.app);
    k.run(t);
    EXPECT_EQ(t.app.STATUS_MESSAGE.clipped().rfind(k.status, 0), 0u)
        << k.what << ": " << t.app.STATUS_MESSAGE.clipped();
    ASSERT_NE(files_of(t.app), before)
        << k.what << ": the run changed nothing: " << t.app.STATUS_MESSAGE.clipped();
    EXPECT_NE(restore_newest(t).find("taken back"), std::string::npos) << k.what;
    EXPECT_EQ(files_of(t.app), before) << k.what;
  }
}

TEST(RestoreRuns, DateDeletesAfterAMassAddAreTakenBackOneRunAtATime) {
  TestApp t(TestApp::Data::Sample);
  const Files original = files_of(t.app);
  type(t.term, "01011231|2|1|Staff meeting   Room 4|||Bring the figures||");
  t.call(MASS_DTE);
  const Files added = files_of(t.app);
  ASSERT_NE(added, original);
  // The date deletes of the whole year, blank year: the mass-added yearly dates.
  t.app.set.SET_FROM_MONTH = 1;
  t.app.set.SET_TO_MONTH = 12;
  t.app.set.SET_FROM_YEAR = "26";
  t.app.NAME_LIST_MODE = NAME_LIST_DATE_DELETES;
  t.call(DATE_DEL);
  // The twelve it added and the sample's own mass-added date of the year.
  EXPECT_EQ(t.app.STATUS_MESSAGE.clipped(), "Deleted 13 record(s)");
  restore_newest(t);  // the deletes
  EXPECT_EQ(files_of(t.app), added);
  CommandLine cl;
  cl.command = CommandLine::Command::Restore;
  cl.dir = t.dir.path();
  cl.run = 2;  // the add, now second newest
  std::ostringstream out, err;
  FixedClock clock(testing::test_now());
  EXPECT_EQ(run_command(cl, out, err, clock), kExitDone) << err.str();
  EXPECT_EQ(files_of(t.app), original);
}

}  // namespace
}  // namespace rostella
