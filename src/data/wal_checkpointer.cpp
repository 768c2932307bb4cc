// WalCheckpointer: a bulk writer's checkpoints, from a connection and a thread of their own.
#include "data/wal_checkpointer.hpp"

#include <sqlite3.h>

#include <utility>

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
  commit_ = nullptr;
  commit_ended_ = true;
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
  return wait_until([this] { return ended_ == asked_; }, stop_waiting);
}

bool WalCheckpointer::wait_until(const std::function<bool()>& done,
                                 const std::function<bool()>& stop_waiting) {
  std::unique_lock<std::mutex> lock(mutex_);
  while (!done() && thread_.joinable()) {
    if (!stop_waiting) {
      changed_.wait(lock);
      continue;
    }
    changed_.wait_for(lock, std::chrono::milliseconds(2));
    if (done()) break;
    lock.unlock();
    const bool stop = stop_waiting();
    lock.lock();
    if (stop) return done();
  }
  return true;
}

void WalCheckpointer::hand_commit(sqlite3_stmt* commit) {
  {
    std::lock_guard<std::mutex> lock(mutex_);
    commit_ = commit;
    commit_ended_ = false;
    commit_text_.clear();
  }
  changed_.notify_all();
}

bool WalCheckpointer::wait_commit(const std::function<bool()>& stop_waiting, int& rc, std::string& text) {
  if (!wait_until([this] { return commit_ended_; }, stop_waiting)) return false;
  std::lock_guard<std::mutex> lock(mutex_);
  rc = commit_rc_;
  text = commit_text_;
  return true;
}

void WalCheckpointer::loop() {
  std::unique_lock<std::mutex> lock(mutex_);
  for (;;) {
    changed_.wait(lock, [this] { return stopping_ || commit_ || ended_ != asked_; });
    if (commit_) {
      // The writer's commit first: the writer waits for it, and the checkpoint it asks for (from
      // the writer's WAL hook, called in the step) comes right after it.
      sqlite3_stmt* commit = commit_;
      lock.unlock();
      const int rc = sqlite3_step(commit);
      sqlite3* writer = sqlite3_db_handle(commit);
      std::string text;
      if (rc != SQLITE_DONE)
        text = sqlite3_extended_errcode(writer) == rc ? sqlite3_errmsg(writer) : sqlite3_errstr(rc);
      sqlite3_reset(commit);
      lock.lock();
      commit_ = nullptr;
      commit_rc_ = rc;
      commit_text_ = std::move(text);
      commit_ended_ = true;
      changed_.notify_all();
      continue;
    }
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
