// A names file cut short by another program while the program reads it through for a long
// phone list: the read fails, the stop dialog says so in the file manager's words, the program
// lives on, and it ends as usual afterwards. The device is a pipe that the test reads, so the
// print is held part way (the program waits for the pipe) while the file is cut.
#include <fcntl.h>
#include <sqlite3.h>
#include <sys/stat.h>
#include <unistd.h>

#include <atomic>
#include <fstream>
#include <string>
#include <thread>

#include "e2e_support.hpp"

namespace rostella::e2e {
namespace {

std::string pad(std::string s, std::size_t n) {
  s.resize(n, ' ');
  return s;
}

// The sample's names, `copies` times over (the same keys; the file's own triggers keep the count).
void multiply_names(const std::filesystem::path& names, int copies) {
  const auto cols = sqlite_rows(
      names, "SELECT group_concat(name, ', ') FROM pragma_table_info('names') WHERE name <> 'rowid'");
  ASSERT_EQ(cols.size(), 1u);
  sqlite3* db = nullptr;
  ASSERT_EQ(sqlite3_open(names.c_str(), &db), SQLITE_OK);
  const std::string sql = "WITH RECURSIVE c(i) AS (SELECT 1 UNION ALL SELECT i + 1 FROM c WHERE i < " +
                          std::to_string(copies - 1) + ") INSERT INTO names (" + cols[0] + ") SELECT " +
                          cols[0] + " FROM names, c; PRAGMA wal_checkpoint(TRUNCATE);";
  char* err = nullptr;
  EXPECT_EQ(sqlite3_exec(db, sql.c_str(), nullptr, nullptr, &err), SQLITE_OK) << (err ? err : "");
  sqlite3_free(err);
  sqlite3_close(db);
}

TEST(TruncatedFile, ALongPrintStopsWithTheFilesErrorAndTheProgramEndsAsUsual) {
  TempDir dir;
  init_data(dir.path(), /*sample=*/true);
  const auto names = dir.path() / "NAMES.FIL";
  multiply_names(names, 5000);  // 150,000 names
  ASSERT_EQ(sqlite_rows(names, "SELECT n FROM names_count"), std::vector<std::string>{"150000"});
  {
    // The device for printed outputs (20 characters at byte 240 of SETUP.FIL): a pipe.
    std::fstream setup(dir.path() / "SETUP.FIL", std::ios::in | std::ios::out | std::ios::binary);
    setup.seekp(240);
    setup.write(pad("PHONES.TXT", 20).data(), 20);
  }
  const auto pipe = dir.path() / "PHONES.TXT";
  ASSERT_EQ(::mkfifo(pipe.c_str(), 0600), 0);
  // Held open for reading before the print starts, so that the program's open finds a reader.
  const int reader = ::open(pipe.c_str(), O_RDONLY | O_NONBLOCK);
  ASSERT_GE(reader, 0);

  TmuxSession tmux(dir.path(), rostella_argv());
  ASSERT_TRUE(tmux.wait_for_text("ROSTELLA 1.1")) << tmux.dump();
  tmux.keys({"Right", "Right", "Right", "Right", "Enter"});
  ASSERT_TRUE(shows(tmux, "Phone list"));
  tmux.key("Enter");

  // The first bytes of the list: the print has begun, and waits on the full pipe.
  std::string got;
  char buf[4096];
  for (int tries = 0; tries < 500 && got.empty(); ++tries) {
    const ssize_t n = ::read(reader, buf, sizeof buf);
    if (n > 0)
      got.append(buf, static_cast<std::size_t>(n));
    else
      std::this_thread::sleep_for(std::chrono::milliseconds(10));
  }
  ASSERT_FALSE(got.empty()) << tmux.dump();
  const auto size = std::filesystem::file_size(names);
  std::filesystem::resize_file(names, size / 4);

  // The pipe drained from now until the print is over (in a thread of its own, ended and
  // joined however the test ends), so that the print goes on to the names that are gone.
  struct Drain {
    int fd;
    std::atomic<bool> stop{false};
    std::thread thread{[this] {
      char b[4096];
      while (!stop)
        if (::read(fd, b, sizeof b) <= 0) std::this_thread::sleep_for(std::chrono::milliseconds(5));
    }};
    ~Drain() {
      stop = true;
      thread.join();
      ::close(fd);
    }
  } drain{reader};

  const bool stopped = tmux.wait_for(
      [&](const std::vector<std::string>& s) {
        return !tmux.running() || contains(s, "Program Stop  NAMES File System Error (");
      },
      std::chrono::seconds(20));
  ASSERT_TRUE(stopped) << tmux.dump();
  ASSERT_TRUE(tmux.running()) << "the program ended (status " << tmux.exit_status() << ")\n" << tmux.dump();
  EXPECT_TRUE(contains(tmux.last(), "malformed")) << tmux.dump();

  // Enter goes on: the print is over, the Printing window is back, and the program ends as usual.
  tmux.key("Enter");
  ASSERT_TRUE(shows_no_more(tmux, "Program Stop"));
  ASSERT_TRUE(shows(tmux, "Special Forms"));
  tmux.escape();
  ASSERT_TRUE(shows_no_more(tmux, "Special Forms"));
  ASSERT_TRUE(quits(tmux));
}

}  // namespace
}  // namespace rostella::e2e
