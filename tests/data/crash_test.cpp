// A bulk writer killed with SIGKILL in the middle of its run leaves a file that opens, passes
// SQLite's integrity check and holds every record whose commit had been acknowledged.
#include <gtest/gtest.h>
#include <signal.h>
#include <sqlite3.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdint>
#include <string>

#include "data/indexed_file.hpp"
#include "support/temp_dir.hpp"

namespace rostella {
namespace {

using testing::TempDir;

[[noreturn]] void bulk_writer(const std::filesystem::path& file, const BatchLimits& limits, int ack_fd) {
  NamesFile f;
  if (!f.open(file)) ::_exit(3);
  if (!f.begin_batch(limits)) ::_exit(3);
  std::int64_t reported = 0;
  for (int i = 0; i < 10'000'000; ++i) {
    NameRecord n;
    n.NAM_TITLE = std::to_string(i);
    n.NAM_LAST = "Writer";
    n.NAM_FIRST = std::to_string(i % 977);
    n.NAM_ZIP = std::to_string(10000 + i % 89999);
    if (!f.add(n)) ::_exit(4);
    const std::int64_t done = f.committed_writes();
    if (done != reported) {
      reported = done;
      if (::write(ack_fd, &done, sizeof done) != static_cast<ssize_t>(sizeof done)) ::_exit(5);
    }
  }
  ::_exit(0);
}

// Runs writer(ack_fd) in a child process that ends with it; fds[0] is the read end of its pipe.
// The child's id, or -1.
template <class Writer>
pid_t fork_writer(int (&fds)[2], Writer writer) {
  if (::pipe(fds) != 0) return -1;
  const pid_t child = ::fork();
  if (child == 0) {
    ::close(fds[0]);
    writer(fds[1]);
    ::_exit(0);
  }
  ::close(fds[1]);
  return child;
}

// Killed wherever it is: in a commit; and with a small WAL mark, also in a checkpoint made beside
// it and at the WAL starting over; and with a key always waiting, in commits made beside it (each
// cut short, the next write waiting for it) and the checkpoints after them.
class KilledBulkWriter : public ::testing::TestWithParam<BatchLimits> {};

INSTANTIATE_TEST_SUITE_P(
    CrashSafety, KilledBulkWriter,
    ::testing::Values(BatchLimits{.writes = 25}, BatchLimits{.wal_bytes = 64 << 10, .writes = 25},
                      BatchLimits{.wal_bytes = 64 << 10, .writes = 25, .key_waiting = [] { return true; }}));

TEST_P(KilledBulkWriter, KeepsEveryAcknowledgedRecord) {
  TempDir dir;
  const auto file = dir / "NAMES.FIL";
  std::string err;
  ASSERT_TRUE(NamesFile::create(file, err)) << err;

  int fds[2];
  const pid_t child = fork_writer(fds, [&](int ack_fd) { bulk_writer(file, GetParam(), ack_fd); });
  ASSERT_GE(child, 0);

  // Let it commit a good number of batches, then kill it wherever it is.
  std::int64_t acknowledged = 0;
  std::int64_t v = 0;
  while (acknowledged < 3000 && ::read(fds[0], &v, sizeof v) == static_cast<ssize_t>(sizeof v))
    acknowledged = v;
  ASSERT_GE(acknowledged, 3000) << "the writer stopped on its own";
  ASSERT_EQ(::kill(child, SIGKILL), 0);
  int status = 0;
  ASSERT_EQ(::waitpid(child, &status, 0), child);
  ASSERT_TRUE(WIFSIGNALED(status));
  while (::read(fds[0], &v, sizeof v) == static_cast<ssize_t>(sizeof v))
    acknowledged = v;  // written before the kill
  ::close(fds[0]);

  std::int64_t stored = 0;  // the records in the file, counted
  {
    sqlite3* raw = nullptr;
    ASSERT_EQ(sqlite3_open_v2(file.c_str(), &raw, SQLITE_OPEN_READWRITE, nullptr), SQLITE_OK);
    sqlite3_stmt* s = nullptr;
    ASSERT_EQ(sqlite3_prepare_v2(raw, "PRAGMA integrity_check", -1, &s, nullptr), SQLITE_OK);
    ASSERT_EQ(sqlite3_step(s), SQLITE_ROW);
    EXPECT_STREQ(reinterpret_cast<const char*>(sqlite3_column_text(s, 0)), "ok");
    sqlite3_finalize(s);
    ASSERT_EQ(sqlite3_prepare_v2(raw, "SELECT count(*) FROM names", -1, &s, nullptr), SQLITE_OK);
    ASSERT_EQ(sqlite3_step(s), SQLITE_ROW);
    stored = sqlite3_column_int64(s, 0);
    sqlite3_finalize(s);
    sqlite3_close(raw);
  }

  NamesFile f;
  ASSERT_TRUE(f.open(file)) << f.error_text();
  EXPECT_GE(stored, acknowledged);
  EXPECT_EQ(f.count(), stored);  // the kept count survived the kill with the records
  NameRecord r;
  for (std::int64_t i = 0; i < acknowledged; ++i) {
    ASSERT_TRUE(f.get(static_cast<std::int32_t>(i + 1), r)) << "record " << i + 1 << " of " << acknowledged;
    ASSERT_EQ(r.NAM_TITLE, std::to_string(i));
  }
  // Every key still reads the whole file in order.
  std::int64_t n = 0;
  f.set_before_first(NameKey::Zip);
  while (f.next(r)) ++n;
  EXPECT_EQ(n, f.count());
  // And the file takes new records after the crash.
  EXPECT_TRUE(f.add(r)) << f.error_text();
}

// The same in a batch that builds the keys after its rows (an import into a new file), killed
// while the second of its transactions has its key indexes set aside: the file has them, as
// committed, and its kept count and its keys hold exactly the first transaction's records.
TEST(CrashSafety, AKillWhileTheKeysAreSetAsideLeavesThemAndTheCountAsCommitted) {
  TempDir dir;
  const auto file = dir / "NAMES.FIL";
  std::string err;
  ASSERT_TRUE(NamesFile::create(file, err)) << err;
  constexpr int kBatch = 400;  // both transactions begin at BatchLimits::kNearlyEmpty or fewer
  static_assert(kBatch <= BatchLimits::kNearlyEmpty);
  int fds[2];
  const pid_t child = fork_writer(fds, [&](int ack_fd) {
    NamesFile f;
    if (!f.open(file) || !f.begin_batch(BatchLimits{.writes = kBatch, .keys_after_adds = true})) ::_exit(3);
    for (int i = 0; i < kBatch + kBatch / 2; ++i) {
      NameRecord n;
      n.NAM_TITLE = std::to_string(i);
      n.NAM_LAST = std::to_string((i * 7919) % 1000);
      if (!f.add(n)) ::_exit(4);
    }
    const char done = 1;
    if (::write(ack_fd, &done, 1) != 1) ::_exit(5);
    ::pause();  // the second transaction stays open until the kill
  });
  ASSERT_GE(child, 0);
  char done = 0;
  ASSERT_EQ(::read(fds[0], &done, 1), 1) << "the writer stopped on its own";
  ASSERT_EQ(::kill(child, SIGKILL), 0);
  int status = 0;
  ASSERT_EQ(::waitpid(child, &status, 0), child);
  ::close(fds[0]);

  sqlite3* raw = nullptr;
  ASSERT_EQ(sqlite3_open_v2(file.c_str(), &raw, SQLITE_OPEN_READONLY, nullptr), SQLITE_OK);
  auto text = [&](const char* sql) {
    sqlite3_stmt* s = nullptr;
    std::string out;
    if (sqlite3_prepare_v2(raw, sql, -1, &s, nullptr) == SQLITE_OK && sqlite3_step(s) == SQLITE_ROW)
      out = reinterpret_cast<const char*>(sqlite3_column_text(s, 0));
    sqlite3_finalize(s);
    return out;
  };
  EXPECT_EQ(text("PRAGMA integrity_check"), "ok");
  EXPECT_EQ(text("SELECT count(*) FROM sqlite_master WHERE type = 'index' AND tbl_name = 'names'"), "3");
  EXPECT_EQ(text("SELECT count(*) FROM names"), std::to_string(kBatch));
  sqlite3_close(raw);

  NamesFile f;
  ASSERT_TRUE(f.open(file)) << f.error_text();
  EXPECT_EQ(f.count(), kBatch);
  std::int64_t n = 0;
  NameRecord r;
  f.set_before_first(NameKey::Name);
  while (f.next(r)) ++n;
  EXPECT_EQ(n, kBatch);
}

}  // namespace
}  // namespace rostella
