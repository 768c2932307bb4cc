// The command line's costs as a user meets them:
// - `rostella upcoming` at 100,000 dates, the whole process (exec to exit), beside the sqlite3
//   shell answering the same query (the dates of the same month/day stretches with their tied
//   names) on the same file, in alternating runs;
// - the undo log's bookkeeping: a bulk delete of 100,000 names through the bulk run (which logs
//   every record it deletes) beside the same deletes in the same batches without the log.
// Run from the build folder (it starts ./rostella, or the programs named); needs the sqlite3 shell
// on PATH.
#include <fcntl.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <ctime>
#include <filesystem>
#include <string>
#include <vector>

#include "bench_files.hpp"
#include "data/day_serial.hpp"
#include "dates/dates.hpp"
#include "platform/clock.hpp"
#include "platform/headless_terminal.hpp"
#include "rules/alarm_window.hpp"
#include "screen/screen.hpp"
#include "system/app.hpp"
#include "system/bulk_run.hpp"

extern char** environ;

namespace fs = std::filesystem;
using namespace rostella;

namespace {

using Clock = std::chrono::steady_clock;

double ms_since(Clock::time_point t) {
  return std::chrono::duration<double, std::milli>(Clock::now() - t).count();
}

// One whole process, its output thrown away; its time in ms.
double run_ms(const std::vector<std::string>& argv) {
  posix_spawn_file_actions_t fa;
  posix_spawn_file_actions_init(&fa);
  posix_spawn_file_actions_addopen(&fa, 1, "/dev/null", O_WRONLY, 0);
  std::vector<char*> args;
  for (const std::string& a : argv) args.push_back(const_cast<char*>(a.c_str()));
  args.push_back(nullptr);
  const auto t = Clock::now();
  pid_t pid = 0;
  if (posix_spawnp(&pid, args[0], &fa, nullptr, args.data(), environ) != 0) {
    std::fprintf(stderr, "cannot start %s\n", args[0]);
    std::exit(1);
  }
  int status = 0;
  waitpid(pid, &status, 0);
  const double ms = ms_since(t);
  posix_spawn_file_actions_destroy(&fa);
  if (!WIFEXITED(status) || WEXITSTATUS(status) != 0) {
    std::fprintf(stderr, "%s failed\n", args[0]);
    std::exit(1);
  }
  return ms;
}

// One whole process; the number of lines it printed.
std::size_t output_lines(const std::vector<std::string>& argv) {
  int out[2];
  if (pipe(out) != 0) std::exit(1);
  posix_spawn_file_actions_t fa;
  posix_spawn_file_actions_init(&fa);
  posix_spawn_file_actions_adddup2(&fa, out[1], 1);
  posix_spawn_file_actions_addclose(&fa, out[0]);
  std::vector<char*> args;
  for (const std::string& a : argv) args.push_back(const_cast<char*>(a.c_str()));
  args.push_back(nullptr);
  pid_t pid = 0;
  if (posix_spawnp(&pid, args[0], &fa, nullptr, args.data(), environ) != 0) {
    std::fprintf(stderr, "cannot start %s\n", args[0]);
    std::exit(1);
  }
  posix_spawn_file_actions_destroy(&fa);
  close(out[1]);
  std::size_t n = 0;
  char buf[4096];
  ssize_t got;
  while ((got = read(out[0], buf, sizeof buf)) > 0)
    n += static_cast<std::size_t>(std::count(buf, buf + got, '\n'));
  close(out[0]);
  int status = 0;
  waitpid(pid, &status, 0);
  if (!WIFEXITED(status) || WEXITSTATUS(status) != 0) {
    std::fprintf(stderr, "%s failed\n", args[0]);
    std::exit(1);
  }
  return n;
}

std::string hex(const std::string& bytes) {
  static const char* d = "0123456789ABCDEF";
  std::string s = "X'";
  for (unsigned char c : bytes) {
    s += d[c >> 4];
    s += d[c & 15];
  }
  return s + "'";
}

struct Figures {
  double min = 0, median = 0;
};
Figures figures(std::vector<double> v) {
  std::sort(v.begin(), v.end());
  return {v.front(), v[v.size() / 2]};
}

void upcoming_bench(const std::vector<std::string>& programs) {
  const fs::path dir = fs::temp_directory_path() / "rostella-bench-command-line";
  fs::create_directories(dir);
  if (!bench::new_data_files(dir)) std::exit(1);
  {
    DataFiles f;
    if (!open_data_files(f, dir).ok) std::exit(1);
    bench::must(f.names_file.begin_batch() && f.dates_file.begin_batch(), "begin batch", dir.string());
    NameRecord n;
    for (int i = 0; i < 1000; ++i) {
      n.NAM_LAST = "Last" + std::to_string(i);
      n.NAM_FIRST = "First";
      bench::must(f.names_file.add(n), "add", f.names_file.error_text());
    }
    DateRecord d;
    d.DAT_KIND = "D";
    for (int i = 0; i < 100000; ++i) {
      d.DAT_MONTH = two_digits(1 + i % 12);
      d.DAT_DAY = two_digits(1 + (i / 12) % 28);
      d.DAT_YEAR = i % 3 == 0 ? Text<2>() : two_digits(i % 100);
      d.DAT_LINE1 = "Event " + std::to_string(i);
      d.DAT_NAMEPTR = i % 2 ? 1 + i % 1000 : 0;
      bench::must(f.dates_file.add(d), "add", f.dates_file.error_text());
    }
    bench::must(f.dates_file.end_batch() && f.names_file.end_batch(), "end batch", dir.string());
  }
  // The same stretches of the date key the command reads, for today and seven days, and the same
  // fields: the shell's best plain form is one range of the date key's index a stretch, in key
  // order, the tied name by its record number; stretches in day order (over the year end the
  // January stretch comes after December's) as one UNION ALL of ordered selects.
  constexpr int kDays = 7;
  SystemClock clock;
  const LocalDateTime now = clock.now();
  const std::int32_t today = day_serial(now.year, now.month, now.day);
  std::vector<std::string> selects;
  for (int year : {now.year, now.year + 1}) {
    if (year > now.year && !alarm_reaches_next_year(today, kDays)) break;
    for (const MonthDayStretch& s : alarm_stretches(year, today, kDays)) {
      selects.push_back(
          "SELECT d.DAT_MONTH, d.DAT_DAY, d.DAT_YEAR, d.DAT_LINE1, d.DAT_LINE2, nn.NAM_TITLE, nn.NAM_FIRST, "
          "nn.NAM_LAST, nn.NAM_NOLAST, nn.NAM_COMPANY, nn.NAM_NOCOMP FROM dates d LEFT JOIN n.names nn ON "
          "nn.rowid = d.DAT_NAMEPTR WHERE d.DAT_DATEKEY >= " +
          hex(DatesFile::key_bytes(DateKey::Date, date_key_at(s.from))) + " AND d.DAT_DATEKEY < " +
          hex(DatesFile::key_bytes(DateKey::Date, date_key_at(s.to))) + " ORDER BY d.DAT_DATEKEY");
    }
  }
  std::string select;
  for (const std::string& one : selects)
    select +=
        selects.size() == 1 ? one : (select.empty() ? "" : " UNION ALL ") + ("SELECT * FROM (" + one + ")");
  const std::string names = (dir / "NAMES.FIL").string();
  const std::string query = "ATTACH '" + names + "' AS n; " + select + ";";
  // Each program is timed beside the floor in the same rounds (an earlier build beside this one).
  std::vector<std::vector<std::string>> commands;
  for (const std::string& p : programs)
    commands.push_back({p, "-C", dir.string(), "upcoming", std::to_string(kDays)});
  commands.push_back({"sqlite3", (dir / "DATES.FIL").string(), query});
  // warm: all read the same pages from the cache from here on; and the same number of lines
  std::vector<std::size_t> lines;
  for (const auto& c : commands) lines.push_back(output_lines(c));
  for (std::size_t c = 0; c < commands.size(); ++c)
    if (lines[c] != lines.back() || lines[c] == 0) {
      std::fprintf(stderr, "%s printed %zu lines, the sqlite3 shell %zu\n", commands[c][0].c_str(), lines[c],
                   lines.back());
      std::exit(1);
    }
  std::vector<std::vector<double>> times(commands.size());
  for (int i = 0; i < 30; ++i)
    for (std::size_t c = 0; c < commands.size(); ++c) times[c].push_back(run_ms(commands[c]));
  const Figures fb = figures(times.back());
  std::printf("%-44s %9s %9s\n", "whole process, 100,000 dates, 7 days", "min ms", "median ms");
  for (std::size_t c = 0; c + 1 < commands.size(); ++c) {
    const Figures fa = figures(times[c]);
    std::printf("%-44s %9.2f %9.2f\n", (commands[c][0] + " upcoming 7").c_str(), fa.min, fa.median);
    std::printf("%-44s %9.2f %9.2f\n", "  ratio to the sqlite3 shell", fa.min / fb.min,
                fa.median / fb.median);
  }
  std::printf("%-44s %9.2f %9.2f\n", "sqlite3 shell, the same query", fb.min, fb.median);
  fs::remove_all(dir);
}

// A folder of n names; returns its path.
fs::path names_folder(const char* name, int n) {
  const fs::path dir = fs::temp_directory_path() / name;
  fs::create_directories(dir);
  if (!bench::new_data_files(dir)) std::exit(1);
  DataFiles f;
  if (!open_data_files(f, dir).ok) std::exit(1);
  bench::must(f.names_file.begin_batch(), "begin batch", f.names_file.error_text());
  NameRecord r;
  for (int i = 0; i < n; ++i) {
    r.NAM_LAST = "Last" + std::to_string(i * 7919 % n);
    r.NAM_FIRST = "First" + std::to_string(i % 97);
    r.NAM_COMPANY = "Company " + std::to_string(i % 1013);
    r.NAM_ZIP = std::to_string(10000 + i % 89999);
    r.NAM_CATS[0] = "CUS";
    bench::must(f.names_file.add(r), "add", f.names_file.error_text());
  }
  bench::must(f.names_file.end_batch(), "end batch", f.names_file.error_text());
  return dir;
}

double cpu_ms() {
  timespec ts{};
  ::clock_gettime(CLOCK_PROCESS_CPUTIME_ID, &ts);
  return static_cast<double>(ts.tv_sec) * 1e3 + static_cast<double>(ts.tv_nsec) / 1e6;
}

struct Timed {
  double wall_ms = 0, cpu_ms = 0;  // the CPU time: less swayed by a loaded machine
};

// Deletes every name in name order, through the bulk run (logged) or the file's batch alone.
Timed delete_all(const fs::path& dir, bool logged) {
  HeadlessTerminal term;
  SystemClock clock;
  Screen screen(term, clock);
  App app(screen, clock);
  if (!open_data_files(app, dir).ok) std::exit(1);
  NameRecord n;
  const auto t = Clock::now();
  const double cpu0 = cpu_ms();
  if (logged) {
    BulkRun run(app, "Name deletes");
    app.names_file.set_before_first(NameKey::Name);
    while (app.names_file.next(n)) run.remove_name();
    run.finish();
  } else {
    NamesFile& file = app.names_file;
    bench::must(file.begin_batch(), "begin batch", file.error_text());
    file.set_before_first(NameKey::Name);
    while (file.next(n)) bench::must(file.remove(), "remove", file.error_text());
    bench::must(file.end_batch(), "end batch", file.error_text());
  }
  const Timed out{ms_since(t), cpu_ms() - cpu0};
  if (app.names_file.count() != 0) {
    std::fprintf(stderr, "the delete left names\n");
    std::exit(1);
  }
  return out;
}

void undo_bench(int rounds) {
  constexpr int kNames = 100000;
  std::vector<double> with, without, with_cpu, without_cpu;
  for (int round = 0; round < rounds; ++round) {
    for (bool logged : {true, false}) {
      const fs::path dir = names_folder("rostella-bench-undo", kNames);
      const Timed t = delete_all(dir, logged);
      (logged ? with : without).push_back(t.wall_ms);
      (logged ? with_cpu : without_cpu).push_back(t.cpu_ms);
      fs::remove_all(dir);
    }
  }
  const Figures fw = figures(with), fo = figures(without);
  const Figures cw = figures(with_cpu), co = figures(without_cpu);
  std::printf("\n%-44s %9s %9s\n", "delete of 100,000 names in name order", "min ms", "median ms");
  std::printf("%-44s %9.0f %9.0f\n", "bulk run with the undo log", fw.min, fw.median);
  std::printf("%-44s %9.0f %9.0f\n", "the same batches without it", fo.min, fo.median);
  std::printf("%-44s %9.2f %9.2f\n", "ratio", fw.min / fo.min, fw.median / fo.median);
  std::printf("%-44s %9.0f %9.0f\n", "CPU time with the undo log", cw.min, cw.median);
  std::printf("%-44s %9.0f %9.0f\n", "CPU time without it", co.min, co.median);
  std::printf("%-44s %9.2f %9.2f\n", "ratio of the CPU times", cw.min / co.min, cw.median / co.median);
}

}  // namespace

// bench_command_line [--upcoming-only | --undo-only] [--rounds N] [ROSTELLA...]: the programs to
// time (./rostella when none); N rounds of the undo's bookkeeping (3 when not given).
int main(int argc, char** argv) {
  std::vector<std::string> programs;
  bool upcoming_only = false, undo_only = false;
  int rounds = 3;
  for (int i = 1; i < argc; ++i) {
    const std::string a = argv[i];
    if (a == "--upcoming-only")
      upcoming_only = true;
    else if (a == "--undo-only")
      undo_only = true;
    else if (a == "--rounds" && i + 1 < argc)
      rounds = std::max(1, std::atoi(argv[++i]));
    else
      programs.push_back(a);
  }
  if (programs.empty()) programs.push_back("./rostella");
  if (!undo_only) upcoming_bench(programs);
  if (!upcoming_only) undo_bench(rounds);
  return 0;
}
