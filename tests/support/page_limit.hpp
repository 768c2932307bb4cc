// PageLimit: every SQLite connection opened while one lives may grow its file by `pages` pages at
// most; SQLite then fails as on a full disk, inside the statement that needs the page.
#pragma once

#include <sqlite3.h>

#include <filesystem>
#include <string>

namespace rostella::testing {

class PageLimit {
 public:
  explicit PageLimit(const std::filesystem::path& file, int pages) {
    limit_ = static_cast<int>(std::filesystem::file_size(file) / 4096) + pages;
    sqlite3_auto_extension(reinterpret_cast<void (*)()>(&PageLimit::apply));
  }
  ~PageLimit() { sqlite3_cancel_auto_extension(reinterpret_cast<void (*)()>(&PageLimit::apply)); }
  PageLimit(const PageLimit&) = delete;
  PageLimit& operator=(const PageLimit&) = delete;

 private:
  static int apply(sqlite3* db, const char**, const void*) {
    const std::string sql = "PRAGMA max_page_count = " + std::to_string(limit_);
    return sqlite3_exec(db, sql.c_str(), nullptr, nullptr, nullptr);
  }
  static inline int limit_ = 0;
};

}  // namespace rostella::testing
