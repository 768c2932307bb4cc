// WalCheckpointer: a bulk writer's checkpoints, from a connection and a thread of their own.
#include "data/wal_checkpointer.hpp"

#include <sqlite3.h>

#include "platform/background_thread.hpp"

namespace rostella {

bool WalCheckpointer::start(const std::filesystem::path& path) {
  stop();
  // Its own connection, used by the thread alone (SQLite's multi-thread mode); it reads no
  // record and writes none, it only copies the WAL into the file, synced as every commit is.
  sqlite3* db = nullptr;
  if (sqlite3_open_v2(path.c_str(), &db, SQLITE_OPEN_READWRITE | SQLITE_OPEN_NOMUTEX, nullptr) != SQLITE_OK ||
      sqlite3_exec(db, "PRAGMA synchronous = FULL; PRAGMA schema_version;", nullptr, nullptr, nullptr) !=
          SQLITE_OK) {
    sqlite3_close_v2(db);
    return false;
  }
  db_ = db;
  asked_ = ended_ = 0;
  stopping_ = false;
  thread_ = start_background_thread([this] { loop(); });
  return true;
}

void WalCheckpointer::stop() {
  if (thread_.joinable()) {
    {
      std::lock_guard<std::mutex> lock(mutex_);
      stopping_ = true;
    }
    changed_.notify_all();
    thread_.join();
  }
  if (db_) {
    sqlite3_close_v2(db_);
    db_ = nullptr;
  }
}

void WalCheckpointer::committed() {
  {
    std::lock_guard<std::mutex> lock(mutex_);
    ++asked_;
  }
  changed_.notify_all();
}

bool WalCheckpointer::wait(const std::function<bool()>& stop_waiting) {
  std::unique_lock<std::mutex> lock(mutex_);
  while (ended_ != asked_ && thread_.joinable()) {
    if (!stop_waiting) {
      changed_.wait(lock);
      continue;
    }
    changed_.wait_for(lock, std::chrono::milliseconds(2));
    if (ended_ == asked_) break;
    lock.unlock();
    const bool stop = stop_waiting();
    lock.lock();
    if (stop) return ended_ == asked_;
  }
  return true;
}

void WalCheckpointer::loop() {
  std::unique_lock<std::mutex> lock(mutex_);
  for (;;) {
    changed_.wait(lock, [this] { return stopping_ || ended_ != asked_; });
    if (stopping_) return;
    const std::uint64_t asked = asked_;
    lock.unlock();
    // Every commit asked for since the last is in this one. Its failure loses nothing (the WAL
    // keeps what it did not copy): the writer's next commit asks again.
    sqlite3_wal_checkpoint_v2(db_, nullptr, SQLITE_CHECKPOINT_PASSIVE, nullptr, nullptr);
    lock.lock();
    ended_ = asked;
    changed_.notify_all();
  }
}

}  // namespace rostella
