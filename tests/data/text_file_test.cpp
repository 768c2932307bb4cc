#include "data/text_file.hpp"

#include <gtest/gtest.h>
#include <signal.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <fstream>
#include <iterator>
#include <vector>

#include "support/file_bytes.hpp"
#include "support/temp_dir.hpp"

namespace rostella {
namespace {

using testing::file_bytes;
using testing::TempDir;

void put_file(const std::filesystem::path& p, const std::string& s) {
  std::ofstream out(p, std::ios::binary);
  out << s;
}

std::size_t entries(const TempDir& dir) {
  return static_cast<std::size_t>(std::distance(std::filesystem::directory_iterator(dir.path()), {}));
}

// --- writing ---

// While it lives, files of this process can grow to `bytes` and no further (a write past that
// fails with EFBIG, as one on a full disk fails with ENOSPC).
class FileSizeLimit {
 public:
  explicit FileSizeLimit(rlim_t bytes) {
    ::signal(SIGXFSZ, SIG_IGN);
    ::getrlimit(RLIMIT_FSIZE, &saved_);
    struct rlimit small = saved_;
    small.rlim_cur = bytes;
    ::setrlimit(RLIMIT_FSIZE, &small);
  }
  ~FileSizeLimit() { ::setrlimit(RLIMIT_FSIZE, &saved_); }
  FileSizeLimit(const FileSizeLimit&) = delete;
  FileSizeLimit& operator=(const FileSizeLimit&) = delete;

 private:
  struct rlimit saved_ {};
};

// The lines go out as UTF-8 with CR LF, and the old file is replaced only when the new one is
// complete: before commit() it is still there as it was.
TEST(TextFileWriter, ReplacesTheTargetWhenCommitted) {
  TempDir dir;
  const auto path = dir / "EXPORT.FIL";
  put_file(path, "old\r\n");
  TextFileWriter w;
  ASSERT_TRUE(w.create(path)) << w.error_text();
  // Zoë, Müller and a line of box drawing, in the code page's bytes.
  ASSERT_TRUE(w.write_line("\"Zo\x89\",\"M\x81ller\""));
  ASSERT_TRUE(w.write_line(""));
  ASSERT_TRUE(w.write_line("\xC4\xC4"));
  ASSERT_TRUE(w.write_utf8_line("N:Dvo\xC5\x99\xC3\xA1k"));
  EXPECT_EQ(file_bytes(path), "old\r\n");
  ASSERT_TRUE(w.commit()) << w.error_text();
  EXPECT_EQ(file_bytes(path),
            "\"Zo\xC3\xAB\",\"M\xC3\xBCller\"\r\n"
            "\r\n"
            "\xE2\x94\x80\xE2\x94\x80\r\n"
            "N:Dvo\xC5\x99\xC3\xA1k\r\n");
  EXPECT_EQ(entries(dir), 1u);
}

TEST(TextFileWriter, ANewTargetIsCreatedAndAnAbandonedOneLeavesNothing) {
  TempDir dir;
  {
    TextFileWriter w;
    ASSERT_TRUE(w.create(dir / "MERGE.FIL"));
    ASSERT_TRUE(w.commit());
  }
  EXPECT_EQ(file_bytes(dir / "MERGE.FIL"), "");
  put_file(dir / "EXPORT.FIL", "kept\r\n");
  {
    TextFileWriter w;
    ASSERT_TRUE(w.create(dir / "EXPORT.FIL"));
    ASSERT_TRUE(w.write_line("never lands"));
  }  // given up without commit(), as a stopped or failed run does
  EXPECT_EQ(file_bytes(dir / "EXPORT.FIL"), "kept\r\n");
  EXPECT_EQ(entries(dir), 2u);
}

// A file that cannot be written whole (the file size limit stops it part way, as a full disk
// does) keeps the old file, says why, and leaves nothing beside it.
TEST(TextFileWriter, AFullFileSystemKeepsTheOldFile) {
  TempDir dir;
  const auto path = dir / "EXPORT.FIL";
  put_file(path, "old\r\n");
  TextFileWriter w;
  ASSERT_TRUE(w.create(path));
  bool committed = false;
  {
    FileSizeLimit limit(1000);
    bool all_written = true;
    for (int i = 0; i < 5000 && all_written; ++i) all_written = w.write_line(std::string(60, 'x'));
    committed = all_written && w.commit();
  }

  EXPECT_FALSE(committed);
  EXPECT_EQ(w.error(), FileError::Storage);
  EXPECT_EQ(w.error_text(), "File System Error (File too large)");
  EXPECT_FALSE(w.write_line("after the failure"));
  EXPECT_FALSE(w.commit());
  EXPECT_EQ(w.error_text(), "File System Error (File too large)");
  EXPECT_EQ(file_bytes(path), "old\r\n");
  EXPECT_EQ(entries(dir), 1u);
}

// The same when the last bytes fail only at commit(), below the buffer's size.
TEST(TextFileWriter, AFailureAtTheFlushIsReportedByCommit) {
  TempDir dir;
  const auto path = dir / "MERGE.FIL";
  TextFileWriter w;
  ASSERT_TRUE(w.create(path));
  ASSERT_TRUE(w.write_line("more than ten bytes"));
  bool committed = false;
  {
    FileSizeLimit limit(10);
    committed = w.commit();
  }
  EXPECT_FALSE(committed);
  EXPECT_EQ(w.error_text(), "File System Error (File too large)");
  EXPECT_FALSE(std::filesystem::exists(path));
  EXPECT_EQ(entries(dir), 0u);
}

// Run as an ordinary user in a child, since root may write anywhere: a read-only folder takes
// no new file, and a file the user made read-only is not replaced although its folder would
// allow it.
TEST(TextFileWriter, ReadOnlyFoldersAndFilesAreRefused) {
  TempDir dir;
  const auto locked = dir / "locked";
  const auto open_dir = dir / "open";
  std::filesystem::create_directory(locked);
  std::filesystem::create_directory(open_dir);
  put_file(locked / "EXPORT.FIL", "old\r\n");
  put_file(open_dir / "EXPORT.FIL", "mine\r\n");
  ::chmod((open_dir / "EXPORT.FIL").c_str(), 0444);
  ::chmod(locked.c_str(), 0555);
  constexpr uid_t kNobody = 65534;
  if (::geteuid() == 0) {
    ASSERT_EQ(::chown(open_dir.c_str(), kNobody, kNobody), 0);
    ASSERT_EQ(::chown((open_dir / "EXPORT.FIL").c_str(), kNobody, kNobody), 0);
  }
  const pid_t child = ::fork();
  ASSERT_GE(child, 0);
  if (child == 0) {
    if (::geteuid() == 0 && (::setgid(kNobody) != 0 || ::setuid(kNobody) != 0)) ::_exit(10);
    TextFileWriter w;
    if (w.create(locked / "EXPORT.FIL")) ::_exit(11);
    if (w.error() != FileError::AccessDenied || w.error_text() != "Access Denied (Permission denied)")
      ::_exit(12);
    if (w.create(locked / "MERGE.FIL")) ::_exit(13);
    if (w.error_text() != "Access Denied (Permission denied)") ::_exit(14);
    if (w.create(open_dir / "EXPORT.FIL")) ::_exit(15);
    if (w.error_text() != "Access Denied (Permission denied)") ::_exit(16);
    ::_exit(0);
  }
  int status = 0;
  ASSERT_EQ(::waitpid(child, &status, 0), child);
  ASSERT_TRUE(WIFEXITED(status));
  EXPECT_EQ(WEXITSTATUS(status), 0);
  EXPECT_EQ(file_bytes(locked / "EXPORT.FIL"), "old\r\n");
  EXPECT_EQ(file_bytes(open_dir / "EXPORT.FIL"), "mine\r\n");
  EXPECT_FALSE(std::filesystem::exists(locked / "MERGE.FIL"));
  ::chmod(locked.c_str(), 0755);
}

TEST(TextFileWriter, AFolderInTheTargetsPlaceIsRefused) {
  TempDir dir;
  std::filesystem::create_directory(dir / "EXPORT.FIL");
  TextFileWriter w;
  EXPECT_FALSE(w.create(dir / "EXPORT.FIL"));
  EXPECT_EQ(w.error_text(), "File System Error (Is a directory)");
  EXPECT_EQ(entries(dir), 1u);
}

// --- reading ---

std::vector<std::string> lines_of(const std::string& bytes, bool end_at_ctrl_z = true) {
  TempDir dir;
  put_file(dir / "IMPORT.FIL", bytes);
  TextFileReader r;
  EXPECT_TRUE(r.open(dir / "IMPORT.FIL", end_at_ctrl_z)) << r.error_text();
  std::vector<std::string> lines;
  std::string line;
  while (r.next_line(line)) lines.push_back(line);
  EXPECT_EQ(r.error(), FileError::EndOfFile) << r.error_text();
  EXPECT_FALSE(r.next_line(line));  // the end is reported again
  EXPECT_EQ(r.error(), FileError::EndOfFile);
  return lines;
}

using Lines = std::vector<std::string>;

TEST(TextFileReader, LineEndsAndEncodings) {
  struct Case {
    const char* what;
    std::string bytes;
    Lines lines;
  };
  const std::vector<Case> cases = {
      {"an empty file", "", {}},
      {"CR LF", "a\r\nb\r\n", {"a", "b"}},
      {"LF alone, as Linux files have it", "a\nb\n", {"a", "b"}},
      {"both in one file, and empty lines", "a\r\n\nb\r\n\r\n", {"a", "", "b", ""}},
      {"the last line without a line end", "a\r\nb", {"a", "b"}},
      {"a CR not before LF is no line end (a control character in UTF-8 text is ?)", "a\rb\n", {"a?b"}},
      {"UTF-8 letters into the code page",
       "Zo\xC3\xAB M\xC3\xBCller \xC3\x89mile\r\n",
       {"Zo\x89 M\x81ller \x90mile"}},
      {"letters the code page lacks: their nearest letter", "\xC5\x81\xC3\xB3\xC5\xBA\r\n", {"L\xA2z"}},
      {"characters with no nearest letter become ?", "5 \xE2\x82\xAC \xE2\x9C\x93\r\n", {"5 ? ?"}},
      {"a line that is not UTF-8 is code page 437", "M\x81ller \xC4\xC4\r\n", {"M\x81ller \xC4\xC4"}},
      {"each line decides for itself", "M\x81ller\r\nM\xC3\xBCller\r\n", {"M\x81ller", "M\x81ller"}},
      {"Ctrl-Z ends the file", "a\r\nb\x1A\r\nnot read\r\n", {"a", "b"}},
      {"Ctrl-Z at the start of a line", "a\r\n\x1A", {"a"}},
      {"the byte order mark a Windows editor puts before UTF-8 text is no character",
       "\xEF\xBB\xBF\"Mr.\",\"M\xC3\xBCller\"\r\n\xEF\xBB\xBFx\r\n",
       {"\"Mr.\",\"M\x81ller\"", "?x"}},
  };
  for (const auto& c : cases) EXPECT_EQ(lines_of(c.bytes), c.lines) << c.what;
  EXPECT_EQ(lines_of("a\x1A"
                     "b\n",
                     false),
            Lines{"a?b"})
      << "Ctrl-Z is a character where it ends nothing";
}

// Lines far longer than the read buffer, on both sides of a buffer boundary, come whole.
TEST(TextFileReader, LongLinesAreReadWhole) {
  const std::string longer(200'000, 'x');
  const std::string cr_at_boundary(64 * 1024 - 1, 'y');  // its CR is the buffer's last byte
  EXPECT_EQ(lines_of(cr_at_boundary + "\r\n" + longer + "\r\nz"), (Lines{cr_at_boundary, longer, "z"}));
}

TEST(TextFileReader, TrueErrorsAreReported) {
  TempDir dir;
  TextFileReader r;
  EXPECT_FALSE(r.open(dir / "IMPORT.FIL"));
  EXPECT_EQ(r.error(), FileError::FileNotFound);
  EXPECT_EQ(r.error_text(), "File Not Found");

  std::filesystem::create_directory(dir / "A.FIL");
  ASSERT_TRUE(r.open(dir / "A.FIL"));  // a folder opens, and fails at the first read
  std::string line;
  EXPECT_FALSE(r.next_line(line));
  EXPECT_EQ(r.error(), FileError::Storage);
  EXPECT_EQ(r.error_text(), "File System Error (Is a directory)");
}

}  // namespace
}  // namespace rostella
