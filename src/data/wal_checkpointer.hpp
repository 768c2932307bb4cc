// WalCheckpointer: the checkpoints of one file's WAL while a bulk writer commits batch after
// batch, made from a connection and a thread of their own, so that the writer never runs one
// (a checkpoint copies the WAL's pages into the file and syncs it: for the batches of a bulk run
// over a large file, hundreds of milliseconds the run could not answer a key in); and, on the
// same thread, the writer's commits themselves when it hands them over (hand_commit()).
//
// - committed(), after a commit of the writer that left the WAL long, asks for a checkpoint; the
//   thread runs it as soon as the one under way has ended. A checkpoint of this kind (SQLite's PASSIVE) never
//   waits for a lock and never holds up a writer or a reader: it copies what every reader of the
//   file is done with, and a checkpoint that cannot run (another program's under way) leaves the
//   WAL as it is, which is never a loss (the WAL keeps every commit).
// - SQLite starts the WAL over at the first write of a transaction that began with all of the
//   WAL copied into the file. A writer that commits without a pause never begins at such a
//   moment by itself: it waits (wait()) for the checkpoint of its last commit before it begins the
//   next transaction, which keeps the WAL bounded.
// - hand_commit() runs the writer's COMMIT on the thread (a batch's commit rewrites and syncs the
//   WAL frames its transaction wrote: 150-250 ms for a 5-s batch of a name run over a large
//   file), while the writer's thread waits for it with wait_commit(), which a waiting key cuts
//   short: the writer's thread then answers the key while the commit goes on. The writer's
//   thread makes no call on its connection until wait_commit() has said the commit ended (its
//   store waits for that before every use of the connection), and the commit's result is
//   handed back then. A checkpoint that commit asks for follows it on the thread.
// - stop() (and the destructor) waits for a checkpoint under way, ends the thread and closes the
//   connection. The thread runs between start() and stop() only.
#pragma once

#include <chrono>
#include <condition_variable>
#include <cstdint>
#include <filesystem>
#include <functional>
#include <mutex>
#include <string>
#include <thread>

struct sqlite3;
struct sqlite3_stmt;

namespace rostella {

class WalCheckpointer {
 public:
  WalCheckpointer() = default;
  ~WalCheckpointer() { stop(); }
  WalCheckpointer(const WalCheckpointer&) = delete;
  WalCheckpointer& operator=(const WalCheckpointer&) = delete;

  // Opens the connection to the file at path (an SQLite file in WAL mode, never created here)
  // and starts the thread; false when the connection cannot be had (nothing runs then).
  bool start(const std::filesystem::path& path);
  void stop();
  bool running() const { return thread_.joinable(); }

  // The writer has committed, and the WAL is to be checkpointed.
  void committed();
  // Waits until the checkpoint asked for by the last committed() has ended, polling
  // `stop_waiting` (when given) every few milliseconds; true when it ended, false when
  // stop_waiting said so first.
  bool wait(const std::function<bool()>& stop_waiting);

  // The writer's COMMIT, a prepared statement of its connection, stepped (and reset) on the
  // thread. Only while running(); one at a time.
  void hand_commit(sqlite3_stmt* commit);
  // Waits for the commit handed over, polling `stop_waiting` as wait() does; true when it has
  // ended, and then rc is its result (SQLITE_DONE: committed and synced) and text the
  // connection's words for a failure.
  bool wait_commit(const std::function<bool()>& stop_waiting, int& rc, std::string& text);

 private:
  void loop();
  // Waits until done() (under the mutex), polling stop_waiting; true when done() holds.
  bool wait_until(const std::function<bool()>& done, const std::function<bool()>& stop_waiting);

  sqlite3* db_ = nullptr;
  std::thread thread_;
  std::mutex mutex_;
  std::condition_variable changed_;
  std::uint64_t asked_ = 0;  // checkpoints asked for (one a commit)
  std::uint64_t ended_ = 0;  // the asked_ of the last checkpoint that has ended
  bool stopping_ = false;
  sqlite3_stmt* commit_ = nullptr;  // handed over and not yet stepped
  bool commit_ended_ = true;
  int commit_rc_ = 0;
  std::string commit_text_;
};

}  // namespace rostella
