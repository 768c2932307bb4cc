// FillingDisk: while one lives, the SQLite files opened are on a disk that fills up when full()
// is set: every write to them then fails as write(2) does with ENOSPC, wherever SQLite makes it
// (a COMMIT appending to the WAL, most often). hold() makes every write from another thread than
// the one that called it wait until release() (a commit made beside the program, held in its
// first write for as long as a test needs it under way).
// The files of one database have method tables of their own (the WAL's has no shared memory):
// each gets a copy with its write replaced.
#pragma once

#include <sqlite3.h>

#include <array>
#include <atomic>
#include <chrono>
#include <condition_variable>
#include <mutex>
#include <thread>

namespace rostella::testing {

struct PatchedMethods {
  const sqlite3_io_methods* real = nullptr;
  sqlite3_io_methods patched{};
};

class FillingDisk {
 public:
  FillingDisk() {
    real_ = sqlite3_vfs_find(nullptr);
    vfs_ = *real_;
    vfs_.zName = "filling-disk";
    vfs_.xOpen = &FillingDisk::open;
    sqlite3_vfs_register(&vfs_, 1);
  }
  ~FillingDisk() {
    release();
    sqlite3_vfs_unregister(&vfs_);
    full_ = false;
    held_writes_ = 0;
    methods_ = {};
  }
  FillingDisk(const FillingDisk&) = delete;
  FillingDisk& operator=(const FillingDisk&) = delete;

  static void full(bool on) { full_ = on; }

  static void hold() {
    std::lock_guard<std::mutex> lock(mutex_);
    holder_ = std::this_thread::get_id();
    held_ = true;
  }
  static void release() {
    {
      std::lock_guard<std::mutex> lock(mutex_);
      held_ = false;
    }
    changed_.notify_all();
  }
  // The writes that found the disk held and waited (from another thread than the holder's).
  static int held_writes() { return held_writes_; }
  // Waits (10 s at most) until a write of another thread is held; true when one is.
  static bool wait_for_a_held_write() {
    std::unique_lock<std::mutex> lock(mutex_);
    return changed_.wait_for(lock, std::chrono::seconds(10), [] { return held_writes_ > 0; });
  }

 private:
  static int open(sqlite3_vfs*, sqlite3_filename name, sqlite3_file* file, int flags, int* out_flags) {
    const int rc = real_->xOpen(real_, name, file, flags, out_flags);
    if (rc != SQLITE_OK || !file->pMethods) return rc;
    for (PatchedMethods& m : methods_) {
      if (m.real == nullptr) {
        m.real = file->pMethods;
        m.patched = *file->pMethods;
        m.patched.xWrite = &FillingDisk::write;
      }
      if (m.real == file->pMethods) {
        file->pMethods = &m.patched;
        return rc;
      }
    }
    return rc;  // more kinds of file than foreseen: left as they are
  }
  static int write(sqlite3_file* f, const void* data, int n, sqlite3_int64 at) {
    {
      std::unique_lock<std::mutex> lock(mutex_);
      if (held_ && std::this_thread::get_id() != holder_) {
        ++held_writes_;
        changed_.notify_all();
        changed_.wait(lock, [] { return !held_; });
      }
    }
    if (full_) return SQLITE_FULL;
    for (const PatchedMethods& m : methods_)
      if (&m.patched == f->pMethods) return m.real->xWrite(f, data, n, at);
    return SQLITE_IOERR_WRITE;
  }
  static inline sqlite3_vfs* real_ = nullptr;
  static inline sqlite3_vfs vfs_{};
  static inline std::array<PatchedMethods, 4> methods_{};
  static inline std::atomic<bool> full_ = false;
  static inline std::mutex mutex_;
  static inline std::condition_variable changed_;
  static inline bool held_ = false;
  static inline std::thread::id holder_;
  static inline std::atomic<int> held_writes_ = 0;
};

}  // namespace rostella::testing
