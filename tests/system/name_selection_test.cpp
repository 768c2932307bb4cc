// The name selection with no screen at all: the data files of a folder and the selection's
// variables, as a bulk run or a command without a terminal has them.
#include "system/name_selection.hpp"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "data/data_files.hpp"
#include "data/name_keys.hpp"
#include "support/temp_dir.hpp"
#include "system/modes.hpp"

namespace rostella {
namespace {

struct Folder {
  testing::TempDir dir;
  DataFiles files;

  Folder() {
    std::string error;
    if (!create_data_files(dir.path(), error)) throw std::runtime_error(error);
    const OpenDataResult r = open_data_files(files, dir.path());
    if (!r.ok) throw std::runtime_error(r.message());
  }

  std::int32_t add(const char* last, const char* city, const char* cat) {
    NameRecord r;
    r.NAM_LAST = last;
    r.NAM_CITY = city;
    r.NAM_CATS[0] = cat;
    r.NAM_CHANGED = 1000;
    fix_keys(r);
    EXPECT_TRUE(files.names_file.add(r));
    return files.names_file.record_number();
  }

  std::vector<std::string> pass(SelectionVariables& v, NameRecord& nam) {
    std::vector<std::string> got;
    v.ITER_ORDER = ITER_NAME_ORDER;
    for (;;) {
      EXPECT_TRUE(select_next_name(files, nam, v));
      if (v.ITER_DONE == 1) break;
      got.push_back(nam.NAM_LAST.clipped());
    }
    // Once ended, it says so again.
    EXPECT_TRUE(select_next_name(files, nam, v));
    EXPECT_EQ(v.ITER_DONE, 1);
    return got;
  }
};

TEST(NameSelection, SelectsNamesWithoutAScreen) {
  Folder f;
  f.add("Adams", "Springfield", "A");
  const std::int32_t baker = f.add("Baker", "Shelbyville", "A");
  f.add("Clark", "Springfield", "B");
  const std::int32_t davis = f.add("Davis", "Springfield", "A");
  f.add("Evans", "Springfield", "A");
  using V = std::vector<std::string>;

  SelectionVariables v;
  NameRecord nam;
  EXPECT_EQ(f.pass(v, nam), (V{"Adams", "Baker", "Clark", "Davis", "Evans"}));

  // The category of the settings and a scan of the city: both tests apply.
  f.files.set.SET_CATEGORY = "A";
  v.SCAN_ON = 1;
  v.SCAN_IN_CITY = "Y";
  v.SCAN_TERM1 = "SPRING";
  EXPECT_EQ(f.pass(v, nam), (V{"Adams", "Davis", "Evans"}));

  // From a Start name (in the buffer, as the name list leaves it) to a Stop name.
  ASSERT_TRUE(f.files.names_file.get(baker, nam));
  v.RANGE_STATE = RANGE_START_STOP;
  v.STOP_NAME_PTR = davis;
  EXPECT_EQ(f.pass(v, nam), (V{"Davis"}));

  // The changed-after date: a name changed on that day is not taken.
  v = SelectionVariables{};
  v.SCAN_AFTER = 1000;
  EXPECT_EQ(f.pass(v, nam), V{});
}

// The poll of a pass that passes over many names in a row: asked after each 64 of them, never
// while names are delivered; false ends the pass. A pass resumed before a name goes on from it.
TEST(NameSelection, PollWhilePassingOverNamesAndResumeAtAName) {
  Folder f;
  char last[16];
  ASSERT_TRUE(f.files.names_file.begin_batch(1000));
  for (int i = 0; i < 200; ++i) {
    std::snprintf(last, sizeof last, "N%03d", i);
    f.add(last, i == 150 ? "Springfield" : "Shelbyville", "");
  }
  ASSERT_TRUE(f.files.names_file.end_batch());
  SelectionVariables v;
  v.SCAN_ON = 1;
  v.SCAN_IN_CITY = "Y";
  v.SCAN_TERM1 = "SPRING";
  NameRecord nam;
  int asked = 0;
  auto go_on = [&] { return ++asked < 100; };
  v.ITER_ORDER = ITER_NAME_ORDER;
  ASSERT_TRUE(select_next_name(f.files, nam, v, go_on));
  EXPECT_EQ(v.ITER_DONE, 0);
  EXPECT_EQ(nam.NAM_LAST.clipped(), "N150");
  EXPECT_EQ(asked, 2);  // after 64 and 128 names passed over
  ASSERT_TRUE(select_next_name(f.files, nam, v, go_on));
  EXPECT_EQ(v.ITER_DONE, 1);
  EXPECT_EQ(asked, 2);  // 49 more to the end

  v.ITER_ORDER = ITER_NAME_ORDER;
  asked = 98;  // the next question is the last
  ASSERT_TRUE(select_next_name(f.files, nam, v, go_on));
  EXPECT_EQ(v.ITER_DONE, 1);
  EXPECT_EQ(asked, 100);

  // Resumed before N120 (record 121) the pass delivers it; resumed after it, the next name.
  v.SCAN_TERM1 = "SHELBY";
  NameRecord at;
  ASSERT_TRUE(f.files.names_file.get(121, at));
  resume_selection_at(v, at, 121);
  ASSERT_TRUE(select_next_name(f.files, nam, v));
  EXPECT_EQ(v.ITER_DONE, 0);
  EXPECT_EQ(nam.NAM_LAST.clipped(), "N120");
  resume_selection_at(v, at, 122);
  ASSERT_TRUE(select_next_name(f.files, nam, v));
  EXPECT_EQ(nam.NAM_LAST.clipped(), "N121");
}

// A pass that names its fields: the same names in every key and from a Start name, each with
// the fields asked for and the rest blank (never a field of the Start name or of another
// name); the pass after it, which names none, reads whole records.
TEST(NameSelection, APassOfSomeFieldsSelectsTheSameNamesWithOnlyThoseFields) {
  Folder f;
  f.add("Adams", "Springfield", "A");
  const std::int32_t baker = f.add("Baker", "Shelbyville", "A");
  f.add("Clark", "Springfield", "B");
  f.add("Davis", "Ogdenville", "A");
  NameRecord r;
  r.NAM_COMPANY = "Acme";  // a company alone: its last name is the company's copy
  r.NAM_CITY = "Capital City";
  r.NAM_CATS[0] = "A";
  r.NAM_CHANGED = 1000;
  fix_keys(r);
  ASSERT_TRUE(f.files.names_file.add(r));
  for (std::int32_t recno = 1; recno <= 5; ++recno) {
    NameRecord n;
    ASSERT_TRUE(f.files.names_file.get(recno, n));
    n.NAM_ZIP = std::to_string(90000 - recno);
    n.NAM_ADDR1 = "Street " + std::to_string(recno);
    ASSERT_TRUE(f.files.names_file.put(n));
  }
  const FieldSet city = FieldSet::of<NameRecord>({"NAM_CITY"});
  f.files.set.SET_CATEGORY = "A";
  using V = std::vector<std::string>;
  auto pass = [&](std::uint8_t order, SelectionVariables& v, NameRecord& nam) {
    V got;
    v.ITER_ORDER = order;
    v.pass_fields = city;
    for (;;) {
      EXPECT_TRUE(select_next_name(f.files, nam, v));
      if (v.ITER_DONE == 1) break;
      got.push_back(nam.NAM_LAST.clipped() + "/" + nam.NAM_COMPANY.clipped() + "/" + nam.NAM_CITY.clipped() +
                    "/" + nam.NAM_ADDR1.clipped());
    }
    EXPECT_TRUE(v.pass_fields.is_all());
    return got;
  };
  SelectionVariables v;
  NameRecord nam;
  // The company is read in company order only, where it is the key.
  EXPECT_EQ(pass(ITER_NAME_ORDER, v, nam),
            (V{"//Capital City/", "Adams//Springfield/", "Baker//Shelbyville/", "Davis//Ogdenville/"}));
  EXPECT_EQ(pass(ITER_ZIP_ORDER, v, nam),
            (V{"//Capital City/", "Davis//Ogdenville/", "Baker//Shelbyville/", "Adams//Springfield/"}));
  EXPECT_EQ(pass(ITER_COMPANY_ORDER, v, nam),
            (V{"/Acme/Capital City/", "Adams//Springfield/", "Baker//Shelbyville/", "Davis//Ogdenville/"}));
  ASSERT_TRUE(f.files.names_file.get(baker, nam));
  v.RANGE_STATE = RANGE_START;
  EXPECT_EQ(pass(ITER_NAME_ORDER, v, nam), (V{"Baker//Shelbyville/", "Davis//Ogdenville/"}));
  v.RANGE_STATE = RANGE_NONE;

  // The next pass asks for no fields: every field comes whole, and the record read may be
  // written.
  v.ITER_ORDER = ITER_NAME_ORDER;
  ASSERT_TRUE(select_next_name(f.files, nam, v));
  EXPECT_EQ(nam.NAM_ADDR1.clipped(), "Street 5");
  EXPECT_TRUE(f.files.names_file.seen().whole);
}

}  // namespace
}  // namespace rostella
