// Helpers of the bulk run tests: a window's texts by its own rows and columns, and another
// program that makes the names file refuse a write.
#pragma once

#include <gtest/gtest.h>
#include <sqlite3.h>

#include <filesystem>
#include <string>

#include "platform/headless_terminal.hpp"

namespace rostella::testing {

// A window of rows x cols centred on the screen, read at its own coordinates.
struct CentredWindow {
  const HeadlessTerminal& term;
  int rows, cols;
  int top() const { return (25 - rows) / 2 + 1; }
  int left() const { return (80 - cols) / 2 + 1; }
  std::string text(int row, int col, int len) const {
    return term.text(top() + row - 1, left() + col - 1, len);
  }
  // Where the cursor stands, in window coordinates.
  std::pair<int, int> cursor() const {
    return {term.cursor().row - top() + 1, term.cursor().col - left() + 1};
  }
};

// Another program puts a trigger into NAMES.FIL that refuses to `what` ("UPDATE", "DELETE") the
// name whose last name is `last`, as SQLite refuses a write it cannot make.
inline void refuse_names_write(const std::filesystem::path& names_fil, const std::string& what,
                               const std::string& last) {
  sqlite3* db = nullptr;
  ASSERT_EQ(sqlite3_open_v2(names_fil.c_str(), &db, SQLITE_OPEN_READWRITE, nullptr), SQLITE_OK);
  const std::string sql = "CREATE TRIGGER refuse BEFORE " + what + " ON names WHEN old.NAM_LAST = '" + last +
                          "' BEGIN SELECT RAISE(ABORT, 'write refused'); END;";
  char* err = nullptr;
  EXPECT_EQ(sqlite3_exec(db, sql.c_str(), nullptr, nullptr, &err), SQLITE_OK) << (err ? err : "");
  sqlite3_free(err);
  sqlite3_close(db);
}

}  // namespace rostella::testing
