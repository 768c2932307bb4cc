// WalCheckpointer: the checkpoints of one file's WAL while a bulk writer commits batch after
// batch, made from a connection and a thread of their own, so that the writer never runs one
// (a checkpoint copies the WAL's pages into the file and syncs it: for the batches of a bulk run
// over a large file, hundreds of milliseconds the run could not answer a key in).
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
// - stop() (and the destructor) waits for a checkpoint under way, ends the thread and closes the
//   connection. The thread runs between start() and stop() only.
#pragma once

#include <chrono>
#include <condition_variable>
#include <cstdint>
#include <filesystem>
#include <functional>
#include <mutex>
#include <thread>

struct sqlite3;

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

 private:
  void loop();

  sqlite3* db_ = nullptr;
  std::thread thread_;
  std::mutex mutex_;
  std::condition_variable changed_;
  std::uint64_t asked_ = 0;  // checkpoints asked for (one a commit)
  std::uint64_t ended_ = 0;  // the asked_ of the last checkpoint that has ended
  bool stopping_ = false;
};

}  // namespace rostella
