// Helpers of the date and note tests: adding records and finding the windows on the screen.
#pragma once

#include <gtest/gtest.h>

#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "data/records.hpp"
#include "platform/headless_terminal.hpp"
#include "system/app.hpp"

namespace rostella::testing {

struct Dated {
  std::string mmdd;     // "1225"
  std::string yy = "";  // blank: a yearly date
  std::string line1 = "Event";
  std::int32_t name = 0;  // the tied name's record number
  std::string kind = "D";
  std::int32_t time = 0;
};

inline std::int32_t add_date(App& app, const Dated& d) {
  DateRecord r;
  r.DAT_NAMEPTR = d.name;
  r.DAT_KIND = d.kind;
  r.DAT_MONTH = d.mmdd.substr(0, 2);
  r.DAT_DAY = d.mmdd.substr(2, 2);
  r.DAT_YEAR = d.yy;
  r.DAT_TIME = d.time;
  r.DAT_LINE1 = d.line1;
  r.DAT_MASSDEL = "Y";
  EXPECT_TRUE(app.dates_file.add(r)) << app.dates_file.error_text();
  return app.dates_file.record_number();
}

// Where a text first shows on the screen (row, column), if it does.
inline std::optional<std::pair<int, int>> find_on_screen(const HeadlessTerminal& term,
                                                         std::string_view text) {
  for (int r = 1; r <= kScreenRows; ++r) {
    const std::size_t c = term.row_text(r).find(text);
    if (c != std::string::npos) return std::pair<int, int>{r, static_cast<int>(c) + 1};
  }
  return std::nullopt;
}

// Two zero-filled digits: 7 -> "07".
inline std::string two(int n) {
  return std::string(1, static_cast<char>('0' + n / 10)) + static_cast<char>('0' + n % 10);
}

inline std::string clipped(std::string s) {
  while (!s.empty() && s.back() == ' ') s.pop_back();
  return s;
}

// The lines of the date list on the screen (the rows under its "MO/DAY" heading), from window
// column 3 to 46, clipped; empty lines left out.
inline std::vector<std::string> date_rows(const HeadlessTerminal& term, int rows) {
  std::vector<std::string> out;
  const auto heading = find_on_screen(term, "MO/DAY ");  // the heading, not "Find MO/DAY:"
  if (!heading) return out;
  for (int i = 1; i <= rows; ++i) {
    const std::string line = clipped(term.text(heading->first + i, heading->second, 44));
    if (!line.empty()) out.push_back(line);
  }
  return out;
}

}  // namespace rostella::testing
