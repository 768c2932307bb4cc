// The command line of rostella: `rostella [-C DIR] [COMMAND [ARGS]]`. Without a command the
// screens start (the caller's work); the commands need no terminal. Exit codes: 0 done, 1 failed
// (one line on standard error), 2 bad usage (the usage on standard error).
#pragma once

#include <filesystem>
#include <optional>
#include <ostream>
#include <string>

#include "data/data_files.hpp"
#include "platform/clock.hpp"

namespace rostella {

inline constexpr int kExitDone = 0;
inline constexpr int kExitFailed = 1;
inline constexpr int kExitUsage = 2;

struct CommandLine {
  enum class Command { Screens, Help, Version, Upcoming, Backup, Restore, Export, Import };
  Command command = Command::Screens;
  std::filesystem::path dir;     // -C DIR; empty: the current folder
  int days = 0;                  // upcoming: 0 takes the alarm setting
  std::filesystem::path target;  // backup: the folder to copy into
  int run = 0;                   // restore: the run to take back (1 the newest); 0 lists them
  std::string format;            // export, import: "vcard"
  std::filesystem::path file;    // export, import: the file (export: empty for standard output)
  std::filesystem::path vdir;    // export, import: a folder of one file a record instead
};

// The usage text, as --help prints it.
std::string usage_text();

// The command line of argv; nullopt for bad usage, with the reason in `error`.
std::optional<CommandLine> parse_command_line(int argc, const char* const* argv, std::string& error);

// The line on standard error for data files that do not open: the folder, what start-up shows
// ("NAMES File Not Found") and the file's name.
std::string open_failure_text(const std::filesystem::path& dir, const OpenDataResult& opened);

// Runs a command other than Screens on the data folder of `cl`; returns the exit code.
int run_command(const CommandLine& cl, std::ostream& out, std::ostream& err, Clock& clock);

}  // namespace rostella
