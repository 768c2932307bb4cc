#include <gtest/gtest.h>

#include <fstream>
#include <set>

#include "data/work_area.hpp"
#include "support/temp_dir.hpp"

namespace rostella {
namespace {

using testing::TempDir;

std::set<std::string> files_in(const std::filesystem::path& dir) {
  std::set<std::string> out;
  for (const auto& e : std::filesystem::directory_iterator(dir)) out.insert(e.path().filename().string());
  return out;
}

TEST(DataFiles, CreatedFilesOpenInAWorkAreaWithTheDefaultSettings) {
  TempDir dir;
  std::string err;
  ASSERT_TRUE(create_data_files(dir.path(), err)) << err;
  EXPECT_EQ(files_in(dir.path()), (std::set<std::string>{"CATS.FIL", "DATES.FIL", "NAMES.FIL", "SETUP.FIL"}));

  WorkArea wa;
  const OpenDataResult r = open_data_files(wa, dir.path());
  ASSERT_TRUE(r.ok) << r.message();
  EXPECT_EQ(r.message(), "");
  EXPECT_EQ(wa.set, default_settings());
  EXPECT_EQ(wa.names_file.count(), 0);
  EXPECT_EQ(wa.data_dir, dir.path());
}

TEST(DataFiles, CreateRefusesWhenAnyFileExistsAndWritesNothing) {
  for (const char* existing : {"NAMES.FIL", "CATS.FIL", "DATES.FIL", "SETUP.FIL"}) {
    TempDir dir;
    std::ofstream(dir / existing) << "mine";
    std::string err;
    EXPECT_FALSE(create_data_files(dir.path(), err)) << existing;
    EXPECT_NE(err.find(existing), std::string::npos) << err;
    EXPECT_EQ(files_in(dir.path()), (std::set<std::string>{existing}));
  }
}

TEST(DataFiles, OpenStopsAtTheFirstFailureAndNamesTheFile) {
  struct Case {
    const char* missing;
    const char* message;
  } cases[] = {{"NAMES.FIL", "NAMES File Not Found"},
               {"CATS.FIL", "CATS File Not Found"},
               {"DATES.FIL", "DATES File Not Found"},
               {"SETUP.FIL", "SETUP File Not Found"}};
  for (const Case& c : cases) {
    TempDir dir;
    std::string err;
    ASSERT_TRUE(create_data_files(dir.path(), err)) << err;
    std::filesystem::remove(dir / c.missing);
    WorkArea wa;
    const OpenDataResult r = open_data_files(wa, dir.path());
    EXPECT_FALSE(r.ok);
    EXPECT_EQ(r.message(), c.message);
    EXPECT_EQ(r.error_code, static_cast<int>(FileError::FileNotFound));
    EXPECT_FALSE(std::filesystem::exists(dir / c.missing));
  }

  // A settings file shorter than its record is named too; the indexed files before it are open.
  TempDir dir;
  std::string err;
  ASSERT_TRUE(create_data_files(dir.path(), err)) << err;
  std::filesystem::resize_file(dir / "SETUP.FIL", 341);
  WorkArea wa;
  const OpenDataResult r = open_data_files(wa, dir.path());
  EXPECT_EQ(r.file, "SETUP");
  EXPECT_EQ(r.message(), "SETUP Not a ROSTELLA Data File");
  EXPECT_TRUE(wa.dates_file.is_open());
}

TEST(DataFiles, SampleDataHangsTogether) {
  TempDir dir;
  std::string err;
  ASSERT_TRUE(create_data_files(dir.path(), err)) << err;
  WorkArea wa;
  ASSERT_TRUE(open_data_files(wa, dir.path()).ok);
  ASSERT_TRUE(add_sample_data(wa, 2026, 3, 4, err)) << err;
  EXPECT_GE(wa.names_file.count(), 25);
  EXPECT_EQ(wa.cats_file.count(), 8);

  // Every category a name carries is on file; every name has both keys filled.
  NameRecord n;
  wa.names_file.set_before_first(NameKey::Name);
  while (wa.names_file.next(n)) {
    EXPECT_FALSE(n.NAM_LAST.blank());
    EXPECT_FALSE(n.NAM_COMPANY.blank());
    for (const auto& code : n.NAM_CATS) {
      if (code.blank()) continue;
      CatRecord c;
      c.CAT_CODE = code;
      EXPECT_TRUE(wa.cats_file.get(CatKey::Code, c)) << code.str();
    }
  }
  // Every date and note is tied to a name on file or to none; notes carry text.
  DateRecord d;
  int notes = 0;
  wa.dates_file.set_before_first(DateKey::Date);
  while (wa.dates_file.next(d)) {
    if (d.DAT_NAMEPTR != 0) {
      EXPECT_TRUE(wa.names_file.get(d.DAT_NAMEPTR, n)) << d.DAT_LINE1.str();
    }
    EXPECT_TRUE(d.DAT_KIND == "D" || d.DAT_KIND == "N");
    EXPECT_GE(two_digit_value(d.DAT_MONTH), 1);
    EXPECT_LE(two_digit_value(d.DAT_MONTH), 12);
    if (d.DAT_KIND == "N") {
      ++notes;
      EXPECT_FALSE(d.DAT_NOTES[0].blank());
      EXPECT_EQ(d.DAT_YEAR, "26");
    }
  }
  EXPECT_GT(notes, 0);
}

}  // namespace
}  // namespace rostella
