// rostella: the program. Runs in the current folder, which holds the four data files.
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <exception>
#include <filesystem>
#include <optional>
#include <ostream>
#include <streambuf>
#include <string>

#include "data/file_error.hpp"
#include "platform/clock.hpp"
#include "platform/vt_terminal.hpp"
#include "programs/command_line.hpp"
#include "screen/help.hpp"
#include "screen/screen.hpp"
#include "screen/stop_dialog.hpp"
#include "shell/shell.hpp"
#include "system/app.hpp"

namespace {

// Standard output or error as a stream for the commands, through stdio's buffer. The standard
// streams of <iostream> are left out of the program: their set-up (eight streams and their
// locale) ran at every start, the screens' too, for a fifth of a millisecond.
class StdioBuf final : public std::streambuf {
 public:
  explicit StdioBuf(std::FILE* f) : f_(f) {}

 protected:
  int_type overflow(int_type c) override {
    if (traits_type::eq_int_type(c, traits_type::eof())) return traits_type::not_eof(c);
    return std::fputc(c, f_) == EOF ? traits_type::eof() : c;
  }
  std::streamsize xsputn(const char* s, std::streamsize n) override {
    return static_cast<std::streamsize>(std::fwrite(s, 1, static_cast<std::size_t>(n), f_));
  }
  int sync() override { return std::fflush(f_) == 0 ? 0 : -1; }

 private:
  std::FILE* f_;
};

std::filesystem::path program_dir(const char* argv0) {
  std::error_code ec;
  std::filesystem::path self = std::filesystem::read_symlink("/proc/self/exe", ec);
  if (ec) self = std::filesystem::absolute(argv0, ec);
  return self.parent_path();
}

}  // namespace

int main(int argc, char** argv) {
  using namespace rostella;
  {
    std::string usage_error;
    const std::optional<CommandLine> cl = parse_command_line(argc, argv, usage_error);
    if (!cl) {
      std::fprintf(stderr, "rostella: %s\n%s", usage_error.c_str(), usage_text().c_str());
      return kExitUsage;
    }
    if (cl->command != CommandLine::Command::Screens) {
      SystemClock clock;
      StdioBuf out_buf(stdout), err_buf(stderr);
      std::ostream out(&out_buf), err(&err_buf);
      const int status = run_command(*cl, out, err, clock);
      out.flush();
      return status;
    }
    // The screens work in the data folder as their current folder, as a relative device name
    // and the help file are found there.
    if (!cl->dir.empty() && ::chdir(cl->dir.c_str()) != 0) {
      std::fprintf(stderr, "rostella: %s: %s\n", cl->dir.c_str(), std::strerror(errno));
      return kExitFailed;
    }
  }
  std::string failure;        // what the screen said last, left on the normal screen
  std::string start_failure;  // data files that did not open: for standard error
  int status = 1;
  std::optional<TerminalSignal> ended;  // SIGTERM, SIGHUP or SIGINT, once the files are closed
  try {
    SystemClock clock;
    VtTerminal terminal("/dev/tty",
                        terminal_traits_from(std::getenv("COLORTERM"), std::getenv("XTERM_VERSION")));
    Screen screen(terminal, clock);
    screen.set_help_file_finder(
        [argv0 = std::string(argv[0])] { return locate_help_file(program_dir(argv0.c_str())); });
    App app(screen, clock);
    if (const char* dial = std::getenv("ROSTELLA_DIAL"); dial && *dial) app.dial_command = dial;
    try {
      OpenDataResult opened;
      status = NAMES(app, std::filesystem::current_path(), opened);
      if (!opened.ok) {
        // On standard error, for a script as much as for the user at the terminal.
        start_failure = open_failure_text(std::filesystem::current_path(), opened) + "\n";
        if (opened.error_code == static_cast<int>(FileError::FileNotFound))
          start_failure += "rostella: the data files are made with rostella-init (see README.md)\n";
      }
    } catch (const TerminalSignal& sig) {
      ended = sig;
    } catch (const ProgramStop& stop) {
      // Esc in the stop dialog after a failed write: end at once, the terminal restored.
      failure = stop.what();  // "Program Stop  " and the file manager's text
      status = 1;
    } catch (const std::exception& e) {
      // Whatever went wrong, its text is left readable on the normal screen.
      failure = std::string("rostella: ") + e.what();
      status = 1;
    }
    terminal.stop(failure);
    std::fputs(start_failure.c_str(), stderr);
  } catch (const TerminalError& e) {
    std::fprintf(stderr, "rostella: %s\n", e.what());
    return 1;
  }
  // The files are closed and the terminal given back: the signal ends the process now.
  if (ended) ended->raise_again();
  return status;
}
