// ANAL_CAT: the category analysis. Over the whole names file (neither the selection nor a scan
// narrows it) it counts the names carrying each category code and lists, in code order, every
// category of CATS.FIL and every code found on a name that CATS.FIL lacks, with the count, its
// share of all names and a bar of full blocks (32 for a code on every name).
#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstring>
#include <string>
#include <unordered_map>
#include <vector>

#include "procedures/catalogue.hpp"
#include "screen/form.hpp"
#include "screen/list_engine.hpp"
#include "screen/stop_dialog.hpp"
#include "system/colours.hpp"

namespace rostella {

namespace {

constexpr int kListRows = 18;
constexpr int kBarCol = 47;
constexpr int kBarWidth = 32;
constexpr char kFullBlock = '\xDB';
constexpr std::string_view kNotDefined = "** WARNING: Not Defined";
// The progress text is shown again at most this often while the names are counted: drawing
// it for every record would cost more than the counting.
constexpr std::int64_t kProgressEveryMs = 100;

struct Tally {
  Text<4> code;
  std::int32_t count = 0;
  Text<27> description;
};

// A code's four bytes as one number, for the count's lookup.
std::uint32_t code_bits(const Text<4>& code) {
  std::uint32_t v;
  std::memcpy(&v, code.data(), sizeof v);
  return v;
}

// The code order of CATS.FIL (its key: a..z as A..Z, blanks lowest), then the bytes themselves.
bool before(const Tally& a, const Tally& b) {
  CatRecord ka, kb;
  ka.CAT_CODE = a.code;
  kb.CAT_CODE = b.code;
  const std::string x = CatsFile::key_bytes(CatKey::Code, ka), y = CatsFile::key_bytes(CatKey::Code, kb);
  return x != y ? x < y : a.code.view() < b.code.view();
}

// A count in the five columns of its field: as it is up to 99999, then in thousands (K) or
// millions (M), so that a large file never shows a cut number.
std::string count_text(std::int32_t c) {
  char buf[16];
  if (c < 100000)
    std::snprintf(buf, sizeof buf, "%5d", c);
  else if (c < 10000000)
    std::snprintf(buf, sizeof buf, "%4dK", c / 1000);
  else
    std::snprintf(buf, sizeof buf, "%4dM", c / 1000000);
  return buf;
}

// The line of an entry from the highlight bar's first column (description, code, count,
// percentage), and the length of its bar, for a total of `names`.
std::string line_of(const Tally& t, std::int64_t names) {
  char pct[16];
  std::snprintf(pct, sizeof pct, "%5.1f", 100.0 * t.count / static_cast<double>(names));
  return " " + t.description.str() + " " + t.code.str() + count_text(t.count) + " " + pct;
}
int bar_of(const Tally& t, std::int64_t names) {
  const long n = std::lround(static_cast<double>(kBarWidth) * t.count / static_cast<double>(names));
  return static_cast<int>(std::clamp<long>(n, 0, kBarWidth));
}

// The list engine's reads over the table: a position is an index into it, and a page entry's
// record number is its index + 1. The bars lie right of the highlight bar, so they are drawn
// here whenever the page changed.
class TableSource final : public ListSource {
 public:
  TableSource(Window& win, const std::vector<Tally>& table, std::int64_t names)
      : win_(win), table_(table), names_(names) {}

  void seek_start() override { pos_ = 0; }
  void seek_end() override { pos_ = table_.size(); }
  void seek_before(const PageEntry& e) override { pos_ = static_cast<std::size_t>(e.recno - 1); }
  void seek_after(const PageEntry& e) override { pos_ = static_cast<std::size_t>(e.recno); }

  ReadResult next(PageEntry& out) override {
    if (pos_ >= table_.size()) return ReadResult::End;
    fill(pos_++, out);
    return ReadResult::Ok;
  }
  ReadResult prev(PageEntry& out) override {
    if (pos_ == 0) return ReadResult::End;
    fill(--pos_, out);
    return ReadResult::Ok;
  }

  void page_changed(std::vector<PageEntry>& rows, Change) override {
    for (int r = 0; r < kListRows; ++r) {
      std::string bar;
      if (r < static_cast<int>(rows.size()))
        bar.assign(
            static_cast<std::size_t>(bar_of(
                table_[static_cast<std::size_t>(rows[static_cast<std::size_t>(r)].recno - 1)], names_)),
            kFullBlock);
      bar.resize(kBarWidth, ' ');
      win_.write(5 + r, kBarCol, bar);
    }
  }

 private:
  void fill(std::size_t i, PageEntry& out) {
    out.recno = static_cast<std::int32_t>(i + 1);
    out.text = line_of(table_[i], names_);
  }

  Window& win_;
  const std::vector<Tally>& table_;
  std::int64_t names_;
  std::size_t pos_ = 0;
};

// Builds the table: the categories in code order, then the codes of every name in record
// order. Returns false when the user stopped it (Esc, then Y) or a file could not be read; the
// table is then empty.
class Count {
 public:
  Count(App& app, Form& f, std::string& progress, std::int64_t names)
      : app_(app), f_(f), progress_(progress), names_(names) {}

  bool build(std::vector<Tally>& table) {
    table.clear();
    const bool done = read_categories(table) && read_names(table);
    if (!done) table.clear();
    return done;
  }

 private:
  bool stopped() {
    ESC_CHEK(app_);
    return app_.QUIT_ANSWER == "Y";
  }

  bool read_categories(std::vector<Tally>& table) {
    CatRecord cat;
    app_.cats_file.set_before_first(CatKey::Code);
    for (;;) {
      if (stopped()) return false;
      if (!app_.cats_file.next(cat)) return !stop_if_failed(app_.screen, app_.cats_file);
      index_.emplace(code_bits(cat.CAT_CODE), table.size());
      table.push_back({cat.CAT_CODE, 0, Text<27>(cat.CAT_DESC)});
    }
  }

  bool read_names(std::vector<Tally>& table) {
    NamesFile& file = app_.names_file;
    static const std::vector<std::string> kCodes = {"NAM_CATS1", "NAM_CATS2", "NAM_CATS3", "NAM_CATS4",
                                                    "NAM_CATS5", "NAM_CATS6", "NAM_CATS7", "NAM_CATS8"};
    if (!file.start_record_scan(kCodes)) {
      stop_dialog(app_.screen, file.error_message());
      return false;
    }
    const std::size_t defined = table.size();
    NameRecord nam;
    for (std::int64_t n = 1;; ++n) {
      show_progress(n);
      if (stopped()) return false;
      if (!file.next_in_record_order(nam)) {
        if (stop_if_failed(app_.screen, file)) return false;
        break;
      }
      for (const Text<4>& code : nam.NAM_CATS) {
        if (code.blank()) continue;
        const auto [at, added] = index_.emplace(code_bits(code), table.size());
        if (added) table.push_back({code, 0, Text<27>(kNotDefined)});
        ++table[at->second].count;
      }
    }
    // The codes not defined go where their code sorts among the categories.
    std::sort(table.begin() + static_cast<std::ptrdiff_t>(defined), table.end(), before);
    std::inplace_merge(table.begin(), table.begin() + static_cast<std::ptrdiff_t>(defined), table.end(),
                       before);
    return true;
  }

  // Before the n-th record is read (names added since the count was taken are counted too,
  // under the last progress text).
  void show_progress(std::int64_t n) {
    if (n > names_) return;
    const std::int64_t now = app_.clock.monotonic_ms();
    if (n > 1 && now - shown_at_ < kProgressEveryMs) return;
    shown_at_ = now;
    progress_ = "Record " + std::to_string(n) + " of " + std::to_string(names_);
    f_.refresh_displays();
  }

  App& app_;
  Form& f_;
  std::string& progress_;
  std::int64_t names_;
  std::unordered_map<std::uint32_t, std::size_t> index_;
  std::int64_t shown_at_ = 0;
};

}  // namespace

void ANAL_CAT(App& app) {
  const std::int64_t names = app.names_file.count();
  if (names < 0) {
    stop_dialog(app.screen, app.names_file.error_message());
    return;
  }
  if (names == 0) {
    app.STATUS_MESSAGE = "No names to analyse";
    return;
  }
  app.STATUS_MESSAGE.clear();

  Window win(app.screen,
             {.rows = 25, .cols = 80, .attr = kFormAttr, .frame = Frame::Double, .row = 1, .col = 1});
  Form f(win);
  // The total in five digits, as the count of a small file has always stood, but with the room
  // of the largest record count, like the progress text.
  char digits[24];
  std::snprintf(digits, sizeof digits, "%5lld", static_cast<long long>(names));
  std::string total = digits, progress = "Working";
  f.text(2, 3, "Names:");
  f.display(2, 9, Binding::text(total, 11));
  f.text(2, 21, "Analyze Names by Category");
  f.display(2, 49, Binding::text(progress, 31));
  f.separator(3);
  f.text(4, 4, "Description");
  f.text(4, 31, "Cat.    #     %");
  f.text(4, kBarCol, "Bar Graph");
  f.separator(23);
  f.text(24, 5, "Esc");
  f.text(24, 9, "Quit");
  f.text(24, 33, "PgDn");
  f.text(24, 38, "Next Page");
  f.text(24, 62, "PgUp");
  f.text(24, 67, "Prior Page");
  f.stop();  // field 1: the count is made here, and Esc from the list falls back here and ends it
  const int list_field =
      f.list({.top_row = 5, .rows = kListRows, .bar_col = 2, .bar_width = 44, .bar = kListBarAttr});
  f.open();
  f.hide_cursor();

  std::vector<Tally> table;
  Count count(app, f, progress, names);
  if (!count.build(table)) return;
  progress.clear();
  f.refresh_displays();
  if (table.empty()) {
    app.STATUS_MESSAGE = "No Categories to analyse";
    return;
  }

  TableSource source(win, table, names);
  ListEngine list(f, list_field, source, {.fill = ListOptions::Fill::KeepFull});
  list.show_first();
  for (;;) {
    f.clear_keys();
    // The list pages by 18 entries and scrolls by one; nothing jumps to either end.
    f.take_keys({key::CtrlPgUp, key::CtrlPgDn});
    const ListEngine::Event e = list.accept();
    if (e.key == key::Esc || e.key == key::ShiftEsc) return;
  }
}

}  // namespace rostella
