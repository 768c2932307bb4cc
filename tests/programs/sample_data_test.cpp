#include "programs/sample_data.hpp"

#include <gtest/gtest.h>

#include "data/data_files.hpp"
#include "data/day_serial.hpp"
#include "support/temp_dir.hpp"

namespace rostella {
namespace {

using testing::TempDir;

TEST(SampleData, HangsTogether) {
  TempDir dir;
  std::string err;
  ASSERT_TRUE(create_data_files(dir.path(), err)) << err;
  DataFiles wa;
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
