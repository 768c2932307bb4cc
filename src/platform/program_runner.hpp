// Runs another program the way a user's command line would, but without a shell: the arguments
// go to it as they are, so nothing in them is ever read as shell syntax. Standard input is
// /dev/null; what it writes on standard output and standard error is collected.
#pragma once

#include <string>
#include <vector>

namespace rostella {

struct ProgramResult {
  bool started = false;
  int start_error = 0;   // errno when it could not be started
  bool ended = false;    // false: still running when the wait ran out (it is left running)
  int exit_status = -1;  // its exit code; -1 when a signal ended it
  std::string output;    // standard output, then standard error (the first 4 KiB)
};

// argv[0] is looked up on PATH when it holds no slash. Waits at most wait_ms for the end.
ProgramResult run_program(const std::vector<std::string>& argv, int wait_ms);

}  // namespace rostella
