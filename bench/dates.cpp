// The dates and notes at 100,000 dates tied to 100,000 names (and 10,000 notes): the start-up
// alarm at 7 and 99 days over 10,000 and 100,000 dates; the all-dates list opening, PgDn and a
// typed find; the filtered list of one name's dates and notes, and of the whole selection (every
// date read once, with its name) with how soon Esc stops it; start-up with the alarm on and off.
// Each figure is the minimum and the median of alternating runs.
//   bench_dates [DIR]   (DIR keeps the generated files between runs)
#include <algorithm>
#include <cstdio>
#include <filesystem>
#include <string>
#include <vector>

#include "bench_files.hpp"
#include "bench_terminal.hpp"
#include "data/data_files.hpp"
#include "data/day_serial.hpp"
#include "platform/clock.hpp"
#include "procedures/catalogue.hpp"
#include "screen/screen.hpp"
#include "shell/shell.hpp"
#include "system/app.hpp"

namespace fs = std::filesystem;
using namespace rostella;
using bench::BenchTerminal;
using bench::ms_between;
using bench::Steady;

namespace {

constexpr int kNames = 100000;
constexpr int kNotes = 10000;
const LocalDateTime kNow{2026, 6, 15, 10 * 360000};

// n dates spread evenly over the year, a third of them yearly, each tied to a name; then the
// notes, one every tenth name.
bool prepare(const fs::path& dir, int dates) {
  std::error_code ec;
  fs::create_directories(dir, ec);
  {
    DataFiles wa;
    if (open_data_files(wa, dir).ok && wa.dates_file.count() == dates + kNotes) return true;
  }
  if (!bench::new_data_files(dir)) return false;
  DataFiles wa;
  if (!open_data_files(wa, dir).ok) return false;
  std::fprintf(stderr, "generating %d names and %d dates in %s ...\n", kNames, dates, dir.c_str());
  std::vector<std::int32_t> recno;
  if (!wa.names_file.begin_batch()) return false;
  for (int i = 0; i < kNames; ++i) {
    NameRecord n;
    n.NAM_LAST = "Last" + std::to_string((i * 7919) % kNames);
    n.NAM_FIRST = "First" + std::to_string(i % 97);
    n.NAM_COMPANY = n.NAM_LAST;
    n.NAM_NOCOMP = 1;
    n.NAM_CATS[0] = i % 2 ? "CUST" : "VEND";
    if (!wa.names_file.add(n)) return false;
    recno.push_back(wa.names_file.record_number());
  }
  if (!wa.names_file.end_batch() || !wa.dates_file.begin_batch()) return false;
  const std::int32_t jan1 = day_serial(2027, 1, 1);
  for (int i = 0; i < dates; ++i) {
    const YearMonthDay md =
        date_from_serial(jan1 + static_cast<std::int32_t>((static_cast<long long>(i) * 365) / dates));
    DateRecord d;
    d.DAT_NAMEPTR = recno[static_cast<std::size_t>(i % kNames)];
    d.DAT_KIND = "D";
    d.DAT_MONTH = two_digits(md.month);
    d.DAT_DAY = two_digits(md.day);
    if (i % 3 != 0) d.DAT_YEAR = two_digits(40 + i % 60);
    d.DAT_LINE1 = "Birthday";
    d.DAT_MASSDEL = "Y";
    if (!wa.dates_file.add(d)) return false;
  }
  for (int i = 0; i < kNotes; ++i) {
    DateRecord d;
    d.DAT_NAMEPTR = recno[static_cast<std::size_t>(i * 10)];
    d.DAT_KIND = "N";
    d.DAT_MONTH = two_digits(1 + i % 12);
    d.DAT_DAY = two_digits(1 + i % 28);
    d.DAT_YEAR = "26";
    d.DAT_TIME = i;
    d.DAT_LINE1 = "Called";
    if (!wa.dates_file.add(d)) return false;
  }
  return wa.dates_file.end_batch();
}

struct Figures {
  std::vector<double> ms;
  void add(double x) { ms.push_back(x); }
  void print(const std::string& what) {
    std::sort(ms.begin(), ms.end());
    std::printf("%-48s %10.3f %10.3f\n", what.c_str(), ms.front(), ms[ms.size() / 2]);
    ms.clear();
  }
};

// A whole App over dir with the benchmark terminal and a fixed clock.
struct Bench {
  explicit Bench(const fs::path& dir) : clock(kNow), screen(term, clock), app(screen, clock) {
    if (!open_data_files(app, dir).ok) throw std::runtime_error("open " + dir.string());
  }
  // From the call to the procedure's first wait; the keys in `then` end it.
  double to_first_wait(void (*procedure)(App&), std::vector<KeyCode> then) {
    Steady::time_point waited{};
    term.events.clear();
    term.on_idle = [&] {
      waited = Steady::now();
      for (KeyCode k : then) term.events.push_back({k});
      term.on_idle = nullptr;
    };
    const auto start = Steady::now();
    procedure(app);
    return ms_between(start, waited);
  }

  BenchTerminal term;
  FixedClock clock;
  Screen screen;
  App app;
};

void alarm(const fs::path& dir, int dates) {
  Bench b(dir);
  Figures f7, f99;
  for (int i = 0; i < 21; ++i) {
    for (int days : {7, 99}) {
      b.app.set.SET_ALARM_DAYS = static_cast<std::uint8_t>(days);
      const auto t0 = Steady::now();
      const std::string text = ALARM_CK(b.app);
      (days == 7 ? f7 : f99).add(ms_between(t0, Steady::now()));
      if (i == 0) std::fprintf(stderr, "  %d days: \"%s\"\n", days, text.c_str());
    }
  }
  f7.print("ALARM_CK, 7 days, " + std::to_string(dates) + " dates");
  f99.print("ALARM_CK, 99 days, " + std::to_string(dates) + " dates");
}

void all_dates_list(const fs::path& dir) {
  Bench b(dir);
  Figures open, pgdn, find;
  for (int i = 0; i < 21; ++i) open.add(b.to_first_wait(SHOW_DAT, {key::Esc}));
  open.print("SHOW_DAT: open at today's month/day");

  // PgDn and a typed find, each from the key to the next wait.
  int step = 0;
  Steady::time_point given{};
  b.term.events.clear();
  b.term.on_idle = [&] {
    const auto now = Steady::now();
    if (step > 0 && step <= 40) (step % 2 ? pgdn : find).add(ms_between(given, now));
    if (step++ >= 40) {
      b.term.events.push_back({key::Esc});
      return;
    }
    if (step % 2)
      b.term.events.push_back({key::PgDn});
    else
      for (KeyCode k : {KeyCode('0'), KeyCode('7'), KeyCode('0'), KeyCode('4'), key::Enter})
        b.term.events.push_back({k});
    given = Steady::now();
  };
  SHOW_DAT(b.app);
  pgdn.print("SHOW_DAT: PgDn");
  find.print("SHOW_DAT: typed find 0704 Enter");
}

void filtered_lists(const fs::path& dir) {
  Bench b(dir);
  Figures dates, notes;
  NameRecord n;
  for (int i = 0; i < 21; ++i) {
    // A name with one date and no notes: its list opens the add form.
    bench::must(b.app.names_file.get(5001, n), "get", b.app.names_file.error_text());
    b.app.DATE_VIEW_MODE = DATE_VIEW_NAME_DATES;
    dates.add(b.to_first_wait(SHOW_DTE, {key::Esc}));
    bench::must(b.app.names_file.get(1, n), "get", b.app.names_file.error_text());  // a name with one note
    b.app.DATE_VIEW_MODE = DATE_VIEW_NAME_NOTES;
    notes.add(b.to_first_wait(SHOW_DTE, {key::Esc}));
  }
  dates.print("SHOW_DTE mode 1: one name's dates");
  notes.print("SHOW_DTE mode 11: one name's notes");

  Figures sel_dates, sel_notes;
  for (int i = 0; i < 5; ++i) {
    b.app.DATE_VIEW_MODE = DATE_VIEW_SELECTED_DATES;
    sel_dates.add(b.to_first_wait(SHOW_DTE, {key::Esc}));
    b.app.DATE_VIEW_MODE = DATE_VIEW_SELECTED_NOTES;
    sel_notes.add(b.to_first_wait(SHOW_DTE, {key::Esc}));
  }
  sel_dates.print("SHOW_DTE mode 3: every date and its name");
  sel_notes.print("SHOW_DTE mode 12: every note and its name");

  // Esc pressed 30 ms into the mode 3 build, and Y.
  Figures stop;
  for (int i = 0; i < 5; ++i) {
    b.term.events.clear();
    b.term.on_idle = nullptr;
    b.term.first_read_of_held = {};
    const auto pressed = Steady::now() + std::chrono::milliseconds(30);
    b.term.events.push_back({key::Esc, pressed});
    b.term.events.push_back({'Y'});
    b.app.DATE_VIEW_MODE = DATE_VIEW_SELECTED_DATES;
    SHOW_DTE(b.app);
    stop.add(ms_between(pressed, Steady::now()));
  }
  stop.print("SHOW_DTE mode 3: Esc pressed -> list left");
}

void startup(const fs::path& dir) {
  Figures on, off;
  for (int i = 0; i < 21; ++i) {
    for (int days : {7, 0}) {
      {
        DataFiles wa;
        bench::must(open_data_files(wa, dir).ok, "open", dir.string());
        wa.set.SET_ALARM_DAYS = static_cast<std::uint8_t>(days);
        bench::must(wa.setup_file.write(wa.set), "write", wa.setup_file.error_text());
      }
      BenchTerminal term;
      SystemClock clock;
      Screen screen(term, clock);
      App app(screen, clock);
      Steady::time_point drawn{};
      term.on_idle = [&] {
        drawn = Steady::now();
        term.events.push_back({key::Esc});
        term.events.push_back({'Y'});
        term.on_idle = nullptr;
      };
      OpenDataResult failed;
      const auto start = Steady::now();
      NAMES(app, dir, failed);
      (days ? on : off).add(ms_between(start, drawn));
    }
  }
  on.print("start-up to the menu, alarm on (7 days)");
  off.print("start-up to the menu, alarm off");
}

}  // namespace

int main(int argc, char** argv) {
  const fs::path base = argc > 1 ? fs::path(argv[1]) : fs::temp_directory_path() / "rostella-bench-dates";
  const fs::path small = base / "10000", large = base / "100000";
  if (!prepare(small, 10000) || !prepare(large, 100000)) return 1;
  try {
    std::printf("%-48s %10s %10s\n", "dates, 100,000 names (key or call to next wait)", "min ms",
                "median ms");
    alarm(small, 10000);
    alarm(large, 100000);
    all_dates_list(large);
    filtered_lists(large);
    startup(large);
  } catch (const std::exception& e) {
    std::fprintf(stderr, "stopped: %s\n", e.what());
    return 1;
  }
  return 0;
}
