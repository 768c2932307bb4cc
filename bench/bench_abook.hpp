// The terminal address book abook beside the program's outputs: the benchmark's names written
// as abook's own address book file, and abook's conversion of it to another format (abook
// --convert, the abook package, which scripts/install-deps.sh --bench installs), timed as a user
// runs it.
#pragma once

#include <fcntl.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <string>

#include "bench_files.hpp"
#include "bench_names.hpp"
#include "data/name_keys.hpp"
#include "platform/cp437.hpp"

extern char** environ;

namespace rostella::bench {

// Names 0..n-1 as abook's address book (a section a contact), as the iterator delivers them.
inline void write_abook_file(const std::filesystem::path& path, std::size_t n) {
  std::ofstream out(path, std::ios::binary);
  out << "# abook addressbook file\n\n[format]\nprogram=abook\nversion=0.6.1\n\n";
  for (std::size_t i = 0; i < n; ++i) {
    NameRecord r = generated(i);
    undo_substitutions(r);
    out << "\n[" << i << "]\nname=" << cp437_to_utf8(r.NAM_FIRST.clipped()) << ' '
        << cp437_to_utf8(r.NAM_LAST.clipped()) << "\naddress=" << cp437_to_utf8(r.NAM_ADDR1.clipped())
        << "\ncity=" << r.NAM_CITY.clipped() << "\nstate=" << r.NAM_STATE.clipped()
        << "\nzip=" << r.NAM_ZIP.clipped() << "\n";
    if (!r.NAM_COMPANY.blank()) out << "nick=" << r.NAM_COMPANY.clipped() << "\n";
  }
}

// abook's conversion of its address book to `format` ("csv": name, e-mail addresses, phone
// numbers and nickname; its "allcsv" of every field aborts in abook 0.6.1), written to a file
// through standard output (abook refuses an --outfile it would append to); the whole process
// in ms.
inline double abook_convert(const std::filesystem::path& in, const std::filesystem::path& out,
                            const char* format = "csv") {
  const std::string infile = in.string();
  const char* argv[] = {"abook",       "--convert", "--informat", "abook", "--infile", infile.c_str(),
                        "--outformat", format,      "--outfile",  "-",     nullptr};
  posix_spawn_file_actions_t files;
  posix_spawn_file_actions_init(&files);
  posix_spawn_file_actions_addopen(&files, STDOUT_FILENO, out.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
  pid_t pid = 0;
  const auto t0 = Steady::now();
  must(::posix_spawnp(&pid, "abook", &files, nullptr, const_cast<char**>(argv), environ) == 0, "abook",
       "cannot be started (scripts/install-deps.sh --bench installs it)");
  int status = 0;
  ::waitpid(pid, &status, 0);
  const double ms = ms_between(t0, Steady::now());
  posix_spawn_file_actions_destroy(&files);
  must(WIFEXITED(status) && WEXITSTATUS(status) == 0, "abook", "--convert failed");
  return ms;
}

}  // namespace rostella::bench
