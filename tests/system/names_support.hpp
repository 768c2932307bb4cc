// Small fixtures for the name screen tests: names written the way the name form writes them,
// and the name list's rows read back from the headless screen.
#pragma once

#include <functional>
#include <string>
#include <vector>

#include "rules/name_rules.hpp"
#include "support/test_app.hpp"

namespace rostella::testing {

struct Name {
  std::string title, first, last, company, addr1, city, state, zip, country;
  std::vector<std::string> cats = {};
  std::int32_t changed = 0;  // NAM_CHANGED (0: never, which a pass of the name iterator skips)
};

inline std::int32_t add_name(App& app, const Name& n) {
  NameRecord r;
  r.NAM_TITLE = n.title;
  r.NAM_FIRST = n.first;
  r.NAM_LAST = n.last;
  r.NAM_COMPANY = n.company;
  r.NAM_ADDR1 = n.addr1;
  r.NAM_CITY = n.city;
  r.NAM_STATE = n.state;
  r.NAM_ZIP = n.zip;
  r.NAM_COUNTRY = n.country;
  for (std::size_t i = 0; i < n.cats.size() && i < 8; ++i) r.NAM_CATS[i] = n.cats[i];
  r.NAM_CHANGED = n.changed;
  fix_keys(r);
  EXPECT_TRUE(app.names_file.add(r)) << app.names_file.error_text();
  return app.names_file.record_number();
}

inline void add_category(App& app, std::string_view code, std::string_view desc) {
  CatRecord c;
  c.CAT_CODE = code;
  c.CAT_DESC = desc;
  EXPECT_TRUE(app.cats_file.add(c)) << app.cats_file.error_text();
}

// Stages of a script: each runs when the program waits with nothing left to read.
inline void stages(HeadlessTerminal& term, std::vector<std::function<void(HeadlessTerminal&)>> steps) {
  term.on_idle = [steps = std::move(steps), next = std::size_t{0}](HeadlessTerminal& t) mutable {
    if (next < steps.size()) steps[next++](t);
  };
}

inline std::string clip(std::string s) {
  while (!s.empty() && s.back() == ' ') s.pop_back();
  return s;
}

// Row r (1..12) of the name list on the screen.
struct ListRows {
  const HeadlessTerminal& term;
  std::string marker(int r) const { return clip(term.text(7 + r, 2, 1)); }
  std::string col1(int r) const { return clip(term.text(7 + r, 3, 21)); }
  std::string col2(int r) const { return clip(term.text(7 + r, 25, 21)); }
  std::string last_column(int r) const { return clip(term.text(7 + r, 69, 11)); }
  std::vector<std::string> col1s(int n = 12) const {
    std::vector<std::string> v;
    for (int r = 1; r <= n; ++r) v.push_back(col1(r));
    return v;
  }
  // The highlighted row: the one in the bar's colour.
  int highlighted() const {
    for (int r = 1; r <= 12; ++r)
      if (term.attr(7 + r, 10) == 0x70) return r;
    return 0;
  }
};

}  // namespace rostella::testing
