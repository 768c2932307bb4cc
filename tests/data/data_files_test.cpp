#include "data/data_files.hpp"

#include <fcntl.h>
#include <gtest/gtest.h>
#include <sys/file.h>
#include <sys/wait.h>
#include <unistd.h>

#include <fstream>
#include <set>

#include "support/temp_dir.hpp"

namespace rostella {
namespace {

using testing::TempDir;

std::set<std::string> files_in(const std::filesystem::path& dir) {
  std::set<std::string> out;
  for (const auto& e : std::filesystem::directory_iterator(dir)) out.insert(e.path().filename().string());
  return out;
}

TEST(DataFiles, CreatedFilesOpenWithTheDefaultSettings) {
  TempDir dir;
  std::string err;
  ASSERT_TRUE(create_data_files(dir.path(), err)) << err;
  EXPECT_EQ(files_in(dir.path()), (std::set<std::string>{"CATS.FIL", "DATES.FIL", "NAMES.FIL", "SETUP.FIL"}));

  DataFiles wa;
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
    DataFiles wa;
    const OpenDataResult r = open_data_files(wa, dir.path());
    EXPECT_FALSE(r.ok);
    EXPECT_EQ(r.message(), c.message);
    EXPECT_EQ(r.error_code, static_cast<int>(FileError::FileNotFound));
    EXPECT_FALSE(std::filesystem::exists(dir / c.missing));
    // A command that reads only the names and dates refuses the same folder the same way.
    DataFiles reader;
    const OpenDataResult rr = open_data_files_to_read(reader, dir.path(), {.names = true, .dates = true});
    EXPECT_EQ(rr.message(), c.message);
    EXPECT_EQ(rr.file_name, c.missing);
  }

  // Nor does it take a file it does not read for one of ours, or read what it was not asked to.
  {
    TempDir dir;
    std::string err;
    SettingsRecord set = default_settings();
    set.SET_ALARM_DAYS = 9;
    ASSERT_TRUE(create_data_files(dir.path(), err, set)) << err;
    DataFiles reader;
    ASSERT_TRUE(open_data_files_to_read(reader, dir.path(), {.dates = true}).ok);
    EXPECT_TRUE(reader.dates_file.is_open());
    EXPECT_FALSE(reader.names_file.is_open());
    EXPECT_FALSE(reader.cats_file.is_open());
    EXPECT_NE(reader.set.SET_ALARM_DAYS, 9);
    DataFiles with_settings;
    ASSERT_TRUE(open_data_files_to_read(with_settings, dir.path(), {.settings = true}).ok);
    EXPECT_EQ(with_settings.set.SET_ALARM_DAYS, 9);
    std::filesystem::remove(dir / "CATS.FIL");
    std::ofstream(dir / "CATS.FIL") << "Code,Name\n";
    DataFiles foreign;
    EXPECT_EQ(open_data_files_to_read(foreign, dir.path(), {.dates = true}).message(),
              "CATS Not a ROSTELLA Data File");
  }

  // A settings file shorter than its record is named too; the indexed files before it are open.
  TempDir dir;
  std::string err;
  ASSERT_TRUE(create_data_files(dir.path(), err)) << err;
  std::filesystem::resize_file(dir / "SETUP.FIL", 341);
  DataFiles wa;
  const OpenDataResult r = open_data_files(wa, dir.path());
  EXPECT_EQ(r.file, "SETUP");
  EXPECT_EQ(r.message(), "SETUP Not a ROSTELLA Data File");
  EXPECT_TRUE(wa.dates_file.is_open());
}

// A program killed during a rewrite left its hidden new file: the next start removes it, but not
// another program's rewrite in progress (its process runs, or it holds the file's lock) nor a
// file that only looks alike.
TEST(DataFiles, OpeningRemovesTheLeftoversOfAKilledRewrite) {
  TempDir dir;
  std::string err;
  ASSERT_TRUE(create_data_files(dir.path(), err)) << err;
  const pid_t gone = ::fork();  // a process id that no longer runs
  if (gone == 0) ::_exit(0);
  ASSERT_GT(gone, 0);
  ::waitpid(gone, nullptr, 0);
  const std::string dead = std::to_string(gone), alive = std::to_string(::getppid());
  const std::set<std::string> leftovers = {".SETUP.FIL." + dead + ".0", ".MERGE.FIL." + dead + ".3"};
  const std::set<std::string> kept = {".SETUP.FIL." + alive + ".0", ".SETUP.FIL." + dead + ".7",
                                      ".SETUP.FIL.bak", ".SETUP.FIL." + dead + ".x",
                                      ".NOTES.TXT." + dead + ".0"};
  for (const auto& set : {leftovers, kept})
    for (const std::string& f : set) std::ofstream(dir / f) << "half a record";
  // Written on another machine of a shared folder: its process is not ours to see, its lock is.
  const int locked = ::open((dir / (".SETUP.FIL." + dead + ".7")).c_str(), O_RDONLY | O_CLOEXEC);
  ASSERT_EQ(::flock(locked, LOCK_EX), 0);

  DataFiles wa;
  ASSERT_TRUE(open_data_files(wa, dir.path()).ok);
  std::set<std::string> hidden;
  for (const std::string& f : files_in(dir.path()))
    if (f.starts_with(".")) hidden.insert(f);
  EXPECT_EQ(hidden, kept);
  ::close(locked);
}

}  // namespace
}  // namespace rostella
