// `rostella export ical` and `import ical`: dates and notes through iCalendar into a new folder
// and back as they were, tied to the same names; a vdir kept up to date file by file.
#include <gtest/gtest.h>

#include <fstream>
#include <map>
#include <sstream>

#include "data/name_keys.hpp"
#include "programs/command_line.hpp"
#include "support/test_app.hpp"

namespace rostella {
namespace {

namespace fs = std::filesystem;
using testing::TestApp;
using Command = CommandLine::Command;

std::string run(const fs::path& dir, Command c, const char* format, const fs::path& file,
                const fs::path& vdir = {}) {
  CommandLine cl;
  cl.command = c;
  cl.dir = dir;
  cl.format = format;
  cl.file = file;
  cl.vdir = vdir;
  std::ostringstream out, err;
  FixedClock clock(testing::test_now());
  EXPECT_EQ(run_command(cl, out, err, clock), kExitDone) << err.str();
  return out.str();
}

// Every date and note, keyed by its date key and first line, with the tied name's last name in
// place of its record number (which differs between folders).
std::map<std::string, DateRecord> dates_of(const fs::path& dir) {
  DataFiles f;
  EXPECT_TRUE(open_data_files(f, dir).ok);
  std::map<std::string, DateRecord> out;
  DateRecord d;
  f.dates_file.set_before_first(DateKey::Date);
  while (f.dates_file.next(d)) {
    std::string tied;
    NameRecord n;
    if (d.DAT_NAMEPTR != 0 && f.names_file.get(d.DAT_NAMEPTR, n)) tied = n.NAM_LAST.str() + n.NAM_FIRST.str();
    DateRecord k = d;
    k.DAT_NAMEPTR = 0;
    k.DAT_CHANGED = 0;
    out[DatesFile::key_bytes(DateKey::Date, d) + d.DAT_LINE1.str() + "|" + tied] = k;
  }
  return out;
}

TEST(IcalCommands, DatesAndNotesGoThroughACalendarFileAndComeBackTiedToTheSameNames) {
  TestApp sample(TestApp::Data::Sample);
  {
    // A note of eight lines, a mass-added date, a leap day without a year.
    DateRecord d;
    d.DAT_KIND = "N";
    d.DAT_MONTH = "07";
    d.DAT_DAY = "04";
    d.DAT_YEAR = "26";
    d.DAT_TIME = 14 * 360000 + 5 * 6000;
    d.DAT_LINE1 = "Picnic plans";
    for (int i = 0; i < 8; ++i)
      d.DAT_NOTES[static_cast<std::size_t>(i)] = "line " + std::to_string(i + 1) + ", caf\x82";
    d.DAT_MASSDEL = "N";
    ASSERT_TRUE(sample.app.dates_file.add(d));
    DateRecord m;
    m.DAT_KIND = "D";
    m.DAT_MONTH = "02";
    m.DAT_DAY = "29";
    m.DAT_LINE1 = "Leap day";
    m.DAT_LINE2 = "every year";
    m.DAT_MASSDEL = "Y";
    ASSERT_TRUE(sample.app.dates_file.add(m));
  }
  const fs::path cards = sample.dir / "all.vcf", cal = sample.dir / "all.ics";
  run(sample.dir.path(), Command::Export, "vcard", cards);
  run(sample.dir.path(), Command::Export, "ical", cal);

  TestApp empty;
  run(empty.dir.path(), Command::Import, "vcard", cards);
  const std::string imported = run(empty.dir.path(), Command::Import, "ical", cal);
  const auto want = dates_of(sample.dir.path());
  EXPECT_EQ(imported, "Imported " + std::to_string(want.size()) +
                          " date(s) and note(s), changed 0, unchanged 0, skipped 0\n");
  const auto got = dates_of(empty.dir.path());
  EXPECT_EQ(got.size(), want.size());
  for (const auto& [key, d] : want) {
    const auto it = got.find(key);
    if (it == got.end())
      ADD_FAILURE() << "missing: " << d.DAT_LINE1.str();
    else
      EXPECT_TRUE(it->second == d) << "differs: " << d.DAT_LINE1.str();
  }
}

TEST(IcalCommands, AVdirIsRewrittenOnlyWhereARecordChangedAndFilesOfDeletedRecordsGo) {
  TestApp t(TestApp::Data::Sample);
  const fs::path vdir = t.dir / "cal";
  const std::int64_t n = t.app.dates_file.count();
  EXPECT_EQ(run(t.dir.path(), Command::Export, "ical", {}, vdir),
            "Exported " + std::to_string(n) + " date(s) and note(s) to " + vdir.string() + ": " +
                std::to_string(n) + " file(s) written, 0 removed\n");
  DateRecord d;
  t.app.dates_file.set_before_first(DateKey::Date);
  ASSERT_TRUE(t.app.dates_file.next(d));
  d.DAT_LINE2 = "moved";
  ASSERT_TRUE(t.app.dates_file.put(d));
  ASSERT_TRUE(t.app.dates_file.next(d));
  ASSERT_TRUE(t.app.dates_file.remove());
  EXPECT_EQ(run(t.dir.path(), Command::Export, "ical", {}, vdir),
            "Exported " + std::to_string(n - 1) + " date(s) and note(s) to " + vdir.string() +
                ": 1 file(s) written, 1 removed\n");
  EXPECT_EQ(static_cast<std::int64_t>(std::distance(fs::directory_iterator(vdir), fs::directory_iterator())),
            n - 1);
  // Read back unchanged, nothing is written.
  EXPECT_EQ(
      run(t.dir.path(), Command::Import, "ical", {}, vdir),
      "Imported 0 date(s) and note(s), changed 0, unchanged " + std::to_string(n - 1) + ", skipped 0\n");
}

}  // namespace
}  // namespace rostella
