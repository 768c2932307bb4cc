// Small helpers shared by the end-to-end tests.
#pragma once

#include <gtest/gtest.h>
#include <sqlite3.h>

#include <algorithm>
#include <filesystem>
#include <string>
#include <vector>

#include "support/temp_dir.hpp"
#include "support/tmux_session.hpp"

namespace rostella::e2e {

using testing::build_dir;
using testing::init_data;
using testing::program;
using testing::run;
using testing::RunResult;
using testing::TempDir;  // a temporary folder, removed with everything in it
using testing::TmuxSession;
using testing::utf8_row;

// The argv that starts the program of the build with its arguments, for a TmuxSession.
inline std::vector<std::string> rostella_argv(std::vector<std::string> args = {}) {
  args.insert(args.begin(), program("rostella").string());
  return args;
}

// Characters from..from+len-1 (1-based, counted in characters, not bytes) of a UTF-8 row,
// padded with blanks past its end.
inline std::string cols(const std::string& row, int from, int len) {
  std::string out;
  int col = 0;
  for (size_t i = 0; i < row.size();) {
    const unsigned char c = static_cast<unsigned char>(row[i]);
    const size_t n = c < 0x80 ? 1 : c < 0xE0 ? 2 : c < 0xF0 ? 3 : 4;
    ++col;
    if (col >= from && col < from + len) out.append(row, i, n);
    i += n;
  }
  for (int c = std::max(col + 1, from); c < from + len; ++c) out += ' ';
  return out;
}

// The screen shows text (waiting for it), with the screen in the failure.
inline ::testing::AssertionResult shows(TmuxSession& t, const std::string& text) {
  if (t.wait_for_text(text)) return ::testing::AssertionSuccess();
  return ::testing::AssertionFailure() << "waiting for: " << text << "\n" << t.dump();
}

// The screen no longer shows text while the program still runs: a program that has died shows
// none of its texts either, and that is a failure, not a pass.
inline ::testing::AssertionResult shows_no_more(TmuxSession& t, const std::string& text) {
  const bool went = t.wait_for([&](const std::vector<std::string>& s) {
    return !t.running() || std::none_of(s.begin(), s.end(), [&](const std::string& l) {
      return l.find(text) != std::string::npos;
    });
  });
  if (!t.running())
    return ::testing::AssertionFailure() << "the program ended (status " << t.exit_status() << ")\n"
                                         << t.dump();
  if (!went) return ::testing::AssertionFailure() << "still there: " << text << "\n" << t.dump();
  return ::testing::AssertionSuccess();
}

// Esc on the main menu, "Quit this? Y/N", Y: the program ends with status 0 and gives the
// terminal back (the alternate screen is gone).
inline ::testing::AssertionResult quits(TmuxSession& t) {
  if (!t.running()) return ::testing::AssertionFailure() << "the program had ended already\n" << t.dump();
  t.escape();
  if (!t.wait_for_text("Quit this? Y/N"))
    return ::testing::AssertionFailure() << "no quit question\n" << t.dump();
  t.type("Y");
  if (!t.wait_exit()) return ::testing::AssertionFailure() << "still running after Y\n" << t.dump();
  if (t.exit_status() != 0)
    return ::testing::AssertionFailure() << "exit status " << t.exit_status() << "\n" << t.dump();
  if (t.pane_format("#{alternate_on}") != "0")
    return ::testing::AssertionFailure() << "the alternate screen stayed";
  return ::testing::AssertionSuccess();
}

// The first column of each row a query gives on a file the program wrote, read by SQLite itself.
inline std::vector<std::string> sqlite_rows(const std::filesystem::path& file, const char* query) {
  std::vector<std::string> out;
  sqlite3* db = nullptr;
  EXPECT_EQ(sqlite3_open_v2(file.c_str(), &db, SQLITE_OPEN_READONLY, nullptr), SQLITE_OK);
  sqlite3_stmt* s = nullptr;
  EXPECT_EQ(sqlite3_prepare_v2(db, query, -1, &s, nullptr), SQLITE_OK) << sqlite3_errmsg(db);
  while (sqlite3_step(s) == SQLITE_ROW)
    out.emplace_back(reinterpret_cast<const char*>(sqlite3_column_text(s, 0)));
  sqlite3_finalize(s);
  sqlite3_close(db);
  return out;
}

inline bool contains(const std::vector<std::string>& screen, const std::string& text) {
  for (const auto& line : screen)
    if (line.find(text) != std::string::npos) return true;
  return false;
}

}  // namespace rostella::e2e
