/*
 * Turns the arguments of the program into a CommandLine and runs the command it names.
 * parse_command_line judges the words alone and opens nothing; run_command then hands the result
 * to one function per command. Each of those opens the data folder for itself, writes its results
 * to `out` and its complaints to `err`, and returns the exit code. The listing of upcoming dates
 * opens its files read-only, while backup, restore and the exchanges open the whole folder. The
 * fields of CommandLine use 0 or an empty path for "not given", so the parser refuses those values
 * when they are typed.
 */
#include "programs/command_line.hpp"

#include <algorithm>
#include <charconv>
#include <cstdio>
#include <string_view>
#include <type_traits>
#include <vector>

#include "data/data_files.hpp"
#include "data/day_serial.hpp"
#include "data/name_keys.hpp"
#include "data/undo_log.hpp"
#include "dates/dates.hpp"
#include "platform/cp437.hpp"
#include "platform/headless_terminal.hpp"
#include "programs/ical_commands.hpp"
#include "programs/vcard_commands.hpp"
#include "rules/alarm_window.hpp"
#include "rules/layout_code.hpp"
#include "rules/name_rules.hpp"
#include "rules/upcoming.hpp"
#include "screen/screen.hpp"
#include "system/app.hpp"

namespace rostella {
namespace {

constexpr std::string_view kVersion = "ROSTELLA 1.1";

// A whole number from 1 to 999, or 0: a number of days, a run's place in the list.
int days_value(std::string_view text) {
  // from_chars takes no leading blank or plus sign and stops at the first character that is no
  // digit, so the test on `end` turns away "7d". "1000" and "-5" parse but fail the range, and a
  // number too big for int sets ec. 0 can serve as the failure value because it is itself out of
  // range.
  int n = 0;
  const auto [end, ec] = std::from_chars(text.data(), text.data() + text.size(), n);
  if (ec != std::errc() || end != text.data() + text.size() || n < 1 || n > 999) return 0;
  return n;
}

// The data folder: -C DIR, else the current folder.
std::filesystem::path folder_of(const CommandLine& cl) {
  return cl.dir.empty() ? std::filesystem::path(".") : cl.dir;
}

// Hands the outcome of an open through, after one line on `err` if it failed, so that both openers
// below are a single return.
bool said_if_failed(const std::filesystem::path& dir, const OpenDataResult& opened, std::ostream& err) {
  if (!opened.ok) err << open_failure_text(dir, opened) << "\n";
  return opened.ok;
}

// Takes a DataFiles reference, which an App can be passed as: exchange opens its App's files
// through here too.
bool open_folder(DataFiles& files, const CommandLine& cl, std::ostream& err) {
  return said_if_failed(folder_of(cl), open_data_files(files, folder_of(cl)), err);
}

// For a command that only reads: those files, read-only (the others only checked).
bool open_folder_to_read(DataFiles& files, const CommandLine& cl, const FilesToRead& reads,
                         std::ostream& err) {
  return said_if_failed(folder_of(cl), open_data_files_to_read(files, folder_of(cl), reads), err);
}

// One line of the list, held back until every stretch has been read; `on` is the serial of the day
// the date falls on in the window, and the list is sorted by it.
struct Due {
  std::int32_t on = 0;
  std::size_t order = 0;  // as read: the date key's order within a day
  std::string line;
};

// Walks the dates file in date-key order over the stretches of the window, makes a line of each
// date found, then sorts the lines by day and prints them. Nothing is printed before the reading
// is complete, so a failed read leaves no partial list on `out`.
int upcoming(const CommandLine& cl, std::ostream& out, std::ostream& err, const Clock& clock) {
  // The names and dates, and the settings only for the alarm's days when none were given.
  DataFiles files;
  if (!open_folder_to_read(files, cl, {.names = true, .dates = true, .settings = cl.days == 0}, err))
    return kExitFailed;
  // 0 can only mean that no number was given, since the parser refuses a typed 0.
  const int days = cl.days > 0 ? cl.days : files.set.SET_ALARM_DAYS;
  if (days <= 0) return kExitDone;  // the alarm is off and no days were asked for

  // The clock is read once, so the window and the text of each line are reckoned from the same
  // today, even if midnight passes meanwhile.
  const LocalDateTime now = clock.now();
  const std::int32_t today = day_serial(now.year, now.month, now.day);
  const UpcomingYears years = upcoming_years(today, days);
  DatesFile& dates = files.dates_file;
  // Each file read in one snapshot: the dates of the window and their names, with no read
  // transaction (its locks and checks) for every name looked up.
  if (!dates.hold_snapshot() || !files.names_file.hold_snapshot()) {
    err << "rostella: " << (dates.failed() ? dates.error_message() : files.names_file.error_message())
        << "\n";
    return kExitFailed;
  }
  // Only the fields a line shows (and the date key's, which ends each stretch) are read.
  const FieldSet date_fields = FieldSet::of<DateRecord>(
      {"DAT_NAMEPTR", "DAT_KIND", "DAT_MONTH", "DAT_DAY", "DAT_TIME", "DAT_YEAR", "DAT_LINE1", "DAT_LINE2"});
  const FieldSet name_fields = FieldSet::of<NameRecord>(
      {"NAM_TITLE", "NAM_FIRST", "NAM_LAST", "NAM_NOLAST", "NAM_COMPANY", "NAM_NOCOMP"});
  std::vector<Due> due;
  DateRecord d;
  NameRecord nam;
  // The window may run over New Year, and one of 999 days touches at least three calendar years.
  // The same records can therefore come up once for each year, each time with another serial.
  for (int year = years.first; year <= years.last; ++year) {
    for (const MonthDayStretch& s : alarm_stretches(year, today, days)) {
      // The stretch is walked by key: the position is set at its start, and the first record whose
      // key bytes are not below those of s.to ends it, so `end` itself is outside. The date key's
      // fields must stay in date_fields, because key_bytes is taken from the record just read.
      dates.set_position(DateKey::Date, date_key_at(s.from));
      const std::string end = DatesFile::key_bytes(DateKey::Date, date_key_at(s.to));
      while (dates.next(d, date_fields) && DatesFile::key_bytes(DateKey::Date, d) < end) {
        // The day is counted in the year of the loop, not in the record's DAT_YEAR: a date
        // recorded for an earlier year comes round again in this one.
        const std::int32_t on = day_serial(year, two_digit_value(d.DAT_MONTH), two_digit_value(d.DAT_DAY));
        std::string who;
        // A date tied to no name has 0 here, and one whose name cannot be read is still listed,
        // with `who` left empty. undo_substitutions comes before the test of NAM_LAST, so the test
        // and the layout see the same form of the record. A name without a last name shows its
        // company.
        if (d.DAT_NAMEPTR != 0 && files.names_file.get(d.DAT_NAMEPTR, nam, name_fields)) {
          undo_substitutions(nam);
          who = nam.NAM_LAST.blank() ? nam.NAM_COMPANY.str() : name_line(nam, LAYOUT_SCREEN).str();
        }
        due.push_back({on, due.size(), cp437_to_utf8(upcoming_line(on, d, who, today))});
      }
      // next() returns false at the end of the file and on an error alike, so the error has to be
      // asked for after the loop.
      if (dates.failed()) {
        err << "rostella: " << dates.error_message() << "\n";
        return kExitFailed;
      }
    }
  }
  // A stable sort, so dates of the same day stay in the order in which they were read.
  std::stable_sort(due.begin(), due.end(), [](const Due& a, const Due& b) { return a.on < b.on; });
  for (const Due& x : due) out << x.line << "\n";
  // A full disk or a closed pipe may show only when the buffer is written out, so the stream is
  // flushed before it is tested.
  out.flush();
  if (!out) {
    err << "rostella: the list could not be written\n";
    return kExitFailed;
  }
  return kExitDone;
}

// Opens the four files, has backup_data_files copy them into the target folder and reports the
// outcome; the success line appears only after the copy has returned true.
int backup(const CommandLine& cl, std::ostream& out, std::ostream& err) {
  DataFiles files;
  if (!open_folder(files, cl, err)) return kExitFailed;
  std::string error;
  if (!backup_data_files(files, cl.target, error)) {
    err << "rostella: backup: " << error << "\n";
    return kExitFailed;
  }
  out << "Backed up NAMES.FIL, CATS.FIL, DATES.FIL and SETUP.FIL to " << cl.target.string() << "\n";
  return kExitDone;
}

// The bulk runs the names and dates files keep, newest first; a run that wrote both is one.
struct KeptRun {
  // One entry of the list, merged from the undo runs of both files; `run` is the number that ties
  // the two halves together.
  std::int64_t run = 0;
  std::string began, what;
  std::int64_t records = 0;
  bool whole = true;
  bool restored = false;
};

// Collects the runs of the names file, then folds in those of the dates file by run number. A run
// that wrote 3 names and 5 dates becomes one entry of 8 records; it is whole only if both halves
// are, and counts as restored if either is.
bool kept_runs(DataFiles& files, std::vector<KeptRun>& runs, std::ostream& err) {
  auto take = [&](auto& file) {
    for (const auto& u : file.undo_runs()) {
      auto it = std::find_if(runs.begin(), runs.end(), [&](const KeptRun& k) { return k.run == u.run; });
      if (it == runs.end()) {
        runs.push_back({u.run, u.began, u.what, u.records, u.whole, u.restored});
      } else {
        it->records += u.records;
        it->whole = it->whole && u.whole;
        it->restored = it->restored || u.restored;
      }
    }
    if (file.failed()) err << "rostella: restore: " << file.error_message() << "\n";
    return !file.failed();
  };
  if (!take(files.names_file) || !take(files.dates_file)) return false;
  // A higher run number is a later run. The cut comes after the merge, because two files that each
  // keep their own runs can together hold more than kUndoRunsKept different ones. The place in
  // this order is the number the user types, so listing and restoring must both get their runs
  // from here.
  std::sort(runs.begin(), runs.end(), [](const KeptRun& a, const KeptRun& b) { return a.run > b.run; });
  if (runs.size() > static_cast<std::size_t>(kUndoRunsKept)) runs.resize(kUndoRunsKept);
  return true;
}

std::string records_text(std::int64_t n) {
  return std::to_string(n) + (n == 1 ? " record" : " records");
}

// Without a run number it lists the kept runs; with one it takes that run back in each file that
// has a part in it. The list is rebuilt on every call, so a number refers to the runs as they
// stand now, and a bulk run made since the listing shifts the numbers.
int restore(const CommandLine& cl, std::ostream& out, std::ostream& err) {
  DataFiles files;
  if (!open_folder(files, cl, err)) return kExitFailed;
  std::vector<KeptRun> runs;
  if (!kept_runs(files, runs, err)) return kExitFailed;
  if (cl.run == 0) {
    if (runs.empty()) {
      out << "No bulk runs are kept.\n";
      return kExitDone;
    }
    for (std::size_t i = 0; i < runs.size(); ++i) {
      const KeptRun& r = runs[i];
      // Only the place and the starting time pass through the fixed buffer, where snprintf cuts
      // what does not fit; the description goes straight to the stream and may have any length.
      char head[64];
      std::snprintf(head, sizeof head, "%2zu  %s  ", i + 1, r.began.c_str());
      out << head << r.what << ", " << records_text(r.records);
      // A run that was taken back is shown as such even if it had also stopped part way.
      if (r.restored)
        out << ", taken back";
      else if (!r.whole)
        out << ", stopped part way";
      out << "\n";
    }
    return kExitDone;
  }
  // Only the upper end needs a test: 0 was handled above and the parser lets no negative number
  // through. The number is a place counted from 1, so run 1 is runs[0].
  if (cl.run > static_cast<int>(runs.size())) {
    err << "rostella: restore: there is no run " << cl.run << " (" << runs.size()
        << " kept; `rostella restore` lists them)\n";
    return kExitFailed;
  }
  const KeptRun& r = runs[static_cast<std::size_t>(cl.run - 1)];
  if (r.restored) {
    err << "rostella: restore: run " << cl.run << " (" << r.what << ", " << r.began
        << ") was taken back already\n";
    return kExitFailed;
  }
  std::int64_t restored = 0, changed = 0;
  // Generic because each file class has its own UndoResult. A file that holds no part of the run
  // counts as a success, since many runs write to just one of the two.
  auto back = [&](auto& file) {
    const bool has_run = std::ranges::any_of(file.undo_runs(), [&](const auto& u) { return u.run == r.run; });
    if (!has_run) return true;
    typename std::remove_reference_t<decltype(file)>::UndoResult result;
    if (!file.restore_run(r.run, result)) {
      err << "rostella: restore: " << file.error_message() << "\n";
      return false;
    }
    restored += result.restored;
    changed += result.changed_since;
    return true;
  };
  if (!back(files.names_file) || !back(files.dates_file)) return kExitFailed;
  out << "Run " << cl.run << " (" << r.what << ", " << r.began << ") taken back: " << records_text(restored)
      << " restored";
  // Records altered after the run are not overwritten; they are counted apart, so the user learns
  // that the state before the run is not fully back.
  if (changed > 0) out << "; " << changed << " changed since, left as they are";
  out << "\n";
  return kExitDone;
}

// export and import: the procedures' App over the folder, on a terminal that is never shown.
int exchange(const CommandLine& cl, std::ostream& out, std::ostream& err, Clock& clock) {
  // The three are built on one another in this order, so they are also destroyed in the reverse
  // order, the App first.
  HeadlessTerminal term;
  Screen screen(term, clock);
  App app(screen, clock);
  if (!open_folder(app, cl, err)) return kExitFailed;
  const bool exporting = cl.command == CommandLine::Command::Export;
  // The parser lets only "ical" and "vcard" through, so whatever is not the first is the second.
  if (cl.format == "ical")
    return exporting ? export_ical(app, cl.file, cl.vdir, out, err)
                     : import_ical(app, cl.file, cl.vdir, out, err);
  return exporting ? export_vcard(app, cl.file, cl.vdir, out, err)
                   : import_vcard(app, cl.file, cl.vdir, out, err);
}

}  // namespace

// The figures in this text are written out by hand: the limits of DAYS are those in days_value,
// and the length of the restore list comes from kUndoRunsKept. A change to either has to be made
// here too.
std::string usage_text() {
  return "usage: rostella [-C DIR] [COMMAND]\n"
         "\n"
         "Without a command, the screens start on the data files of the current folder (or DIR).\n"
         "\n"
         "  -C DIR          work on the data folder DIR\n"
         "  --help          show this text\n"
         "  --version       show the version\n"
         "\n"
         "Commands:\n"
         "  upcoming [DAYS] the dates due today and in the next DAYS-1 days, soonest first\n"
         "                  (DAYS 1 to 999; default: the Date Alarm setting)\n"
         "  backup DIR      a consistent copy of the four data files into the folder DIR\n"
         "  restore         the last ten bulk runs (deletes, changes, adds, imports), newest first\n"
         "  restore N       take run N of that list back\n"
         "  export vcard [FILE | --vdir DIR]\n"
         "                  the names as vCards: into FILE, on standard output, or one file a name\n"
         "                  in the folder DIR (kept up to date, for vdirsyncer and khard)\n"
         "  import vcard (FILE | --vdir DIR)\n"
         "                  cards (vCard 3.0 or 4.0) as names; a card of a name here changes it\n"
         "  export ical [FILE | --vdir DIR]\n"
         "                  the dates as yearly all-day events and the notes as journal entries\n"
         "  import ical (FILE | --vdir DIR)\n"
         "                  events and journal entries as dates and notes\n";
}

// Reads the options first, then the command, then the words that belong to it. Options count only
// before the command: in `upcoming -C x` the last two words are taken as arguments of upcoming and
// refused as too many. `error` is written only when nullopt is returned.
std::optional<CommandLine> parse_command_line(int argc, const char* const* argv, std::string& error) {
  CommandLine cl;
  std::vector<std::string_view> args(argv + (argc > 0 ? 1 : 0), argv + std::max(argc, 1));
  std::size_t i = 0;
  while (i < args.size() && args[i].starts_with("-")) {
    const std::string_view a = args[i];
    // The folder must be a word of its own, so "-Cdata" is an unknown option. An empty word is
    // refused because an empty dir means the current folder. If -C is given twice, the last one
    // counts.
    if (a == "-C") {
      if (i + 1 >= args.size() || args[i + 1].empty()) {
        error = "-C needs a folder";
        return std::nullopt;
      }
      cl.dir = std::string(args[i + 1]);
      i += 2;
    } else if (a == "-h" || a == "--help") {
      // Help and version return at once, so whatever follows them is not looked at.
      cl.command = CommandLine::Command::Help;
      return cl;
    } else if (a == "--version") {
      cl.command = CommandLine::Command::Version;
      return cl;
    } else {
      error = "unknown option " + std::string(a);
      return std::nullopt;
    }
  }
  if (i == args.size()) return cl;  // the screens
  const std::string_view command = args[i++];
  const std::vector<std::string_view> rest(args.begin() + static_cast<std::ptrdiff_t>(i), args.end());
  if (command == "upcoming") {
    cl.command = CommandLine::Command::Upcoming;
    if (rest.size() > 1) {
      error = "upcoming takes at most one number of days";
      return std::nullopt;
    }
    // The assignment inside the condition is meant: days_value gives 0 for anything unusable,
    // which is reported here, so 0 in cl.days keeps its meaning of "not given".
    if (rest.size() == 1 && (cl.days = days_value(rest[0])) == 0) {
      error = "DAYS must be a number from 1 to 999, not " + std::string(rest[0]);
      return std::nullopt;
    }
    return cl;
  }
  if (command == "backup") {
    cl.command = CommandLine::Command::Backup;
    if (rest.size() != 1 || rest[0].empty()) {
      error = "backup needs one folder to copy into";
      return std::nullopt;
    }
    cl.target = std::string(rest[0]);
    return cl;
  }
  if (command == "export" || command == "import") {
    const bool exporting = command == "export";
    cl.command = exporting ? CommandLine::Command::Export : CommandLine::Command::Import;
    if (rest.empty() || (rest[0] != "vcard" && rest[0] != "ical")) {
      error = std::string(command) + " takes a format: vcard or ical";
      return std::nullopt;
    }
    cl.format = std::string(rest[0]);
    // Three shapes are accepted: --vdir with a folder, a single file, or, for export alone,
    // nothing more, which means standard output. So at most one of vdir and file is set. A file
    // name that begins with a dash has to be written with its folder, as "./-x".
    if (rest.size() == 3 && rest[1] == "--vdir" && !rest[2].empty()) {
      cl.vdir = std::string(rest[2]);
    } else if (rest.size() == 2 && !rest[1].empty() && !rest[1].starts_with("-")) {
      cl.file = std::string(rest[1]);
    } else if (!(exporting && rest.size() == 1)) {
      error = std::string(command) + " " + cl.format + " takes " +
              (exporting ? "[FILE | --vdir DIR]" : "FILE or --vdir DIR");
      return std::nullopt;
    }
    return cl;
  }
  if (command == "restore") {
    cl.command = CommandLine::Command::Restore;
    if (rest.size() > 1) {
      error = "restore takes at most one run number";
      return std::nullopt;
    }
    // days_value checks just the form of the number here; whether such a run exists is known only
    // once the files are open, and restore tests it then.
    if (rest.size() == 1 && (cl.run = days_value(rest[0])) == 0) {
      error =
          "the run number must be a number from the list of `rostella restore`, not " + std::string(rest[0]);
      return std::nullopt;
    }
    return cl;
  }
  error = "unknown command " + std::string(command);
  return std::nullopt;
}

// Gives the line without its line end, which said_if_failed adds when it prints.
std::string open_failure_text(const std::filesystem::path& dir, const OpenDataResult& opened) {
  return "rostella: " + dir.string() + ": " + opened.message() + " (" + opened.file_name + ")";
}

// Help and Version answer without opening the data folder, so they work where there are no data
// files. Screens is the caller's work and ends in the error below the switch.
int run_command(const CommandLine& cl, std::ostream& out, std::ostream& err, Clock& clock) {
  switch (cl.command) {
    case CommandLine::Command::Help:
      out << usage_text();
      return kExitDone;
    case CommandLine::Command::Version:
      out << kVersion << "\n";
      return kExitDone;
    case CommandLine::Command::Upcoming:
      return upcoming(cl, out, err, clock);
    case CommandLine::Command::Backup:
      return backup(cl, out, err);
    case CommandLine::Command::Restore:
      return restore(cl, out, err);
    case CommandLine::Command::Export:
    case CommandLine::Command::Import:
      return exchange(cl, out, err, clock);
    case CommandLine::Command::Screens:
      break;
  }
  err << "rostella: no command to run\n";
  return kExitFailed;
}

}  // namespace rostella
