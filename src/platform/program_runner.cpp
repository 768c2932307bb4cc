/*
 * Spawns the program with one pipe as both its standard output and its standard error, gathers
 * what comes through, then polls for its end, both under the same deadline. A failure up to the
 * spawn returns early with start_error set. After that the result fills in order: started, output,
 * ended, exit_status.
 */
#include "platform/program_runner.hpp"

#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <chrono>

extern char** environ;

namespace rostella {

ProgramResult run_program(const std::vector<std::string>& argv, int wait_ms) {
  ProgramResult r;
  if (argv.empty()) {
    r.start_error = EINVAL;
    return r;
  }
  int fds[2];
  // Close-on-exec keeps the pipe's own two descriptors out of the child; the copies that dup2
  // makes on 1 and 2 lack the flag and survive the exec.
  if (::pipe2(fds, O_CLOEXEC) != 0) {
    r.start_error = errno;
    return r;
  }
  posix_spawn_file_actions_t fa;
  posix_spawn_file_actions_init(&fa);
  posix_spawn_file_actions_addopen(&fa, STDIN_FILENO, "/dev/null", O_RDONLY, 0);
  posix_spawn_file_actions_adddup2(&fa, fds[1], STDOUT_FILENO);
  posix_spawn_file_actions_adddup2(&fa, fds[1], STDERR_FILENO);
  // The program's own signal dispositions are the defaults, whatever this one changed.
  posix_spawnattr_t attr;
  posix_spawnattr_init(&attr);
  sigset_t all, none;
  sigfillset(&all);
  sigemptyset(&none);
  posix_spawnattr_setsigdefault(&attr, &all);
  posix_spawnattr_setsigmask(&attr, &none);
  // With no group number set the child leads a new process group, so a Ctrl-C typed at the
  // terminal is not sent to it.
  posix_spawnattr_setflags(&attr, POSIX_SPAWN_SETSIGDEF | POSIX_SPAWN_SETSIGMASK | POSIX_SPAWN_SETPGROUP);
  std::vector<char*> args;
  for (const std::string& a : argv) args.push_back(const_cast<char*>(a.c_str()));
  args.push_back(nullptr);
  pid_t pid = 0;
  const int rc = ::posix_spawnp(&pid, args[0], &fa, &attr, args.data(), environ);
  posix_spawn_file_actions_destroy(&fa);
  posix_spawnattr_destroy(&attr);
  ::close(fds[1]);
  if (rc != 0) {
    ::close(fds[0]);
    r.start_error = rc;
    return r;
  }
  r.started = true;

  using Clock = std::chrono::steady_clock;
  const Clock::time_point deadline = Clock::now() + std::chrono::milliseconds(wait_ms);
  char buf[512];
  // End of file comes only when the last write end is closed, which is why the parent's own was
  // closed right after the spawn.
  for (bool open = true; open;) {
    const auto left = std::chrono::duration_cast<std::chrono::milliseconds>(deadline - Clock::now()).count();
    if (left <= 0) break;
    pollfd p{fds[0], POLLIN, 0};
    const int n = ::poll(&p, 1, static_cast<int>(left));
    if (n < 0 && errno == EINTR) continue;
    if (n <= 0) break;
    // Reading goes on after 4096 bytes are held, and the rest is dropped: a full pipe would block
    // the program.
    const ssize_t got = ::read(fds[0], buf, sizeof buf);
    if (got < 0 && errno == EINTR) continue;
    if (got <= 0) {
      open = false;
    } else if (r.output.size() < 4096) {
      r.output.append(buf, static_cast<std::size_t>(got));
    }
  }
  ::close(fds[0]);
  // Its end, by the same deadline (a program may close its output and go on).
  int status = 0;
  for (;;) {
    const pid_t w = ::waitpid(pid, &status, WNOHANG);
    if (w < 0 && errno == EINTR) continue;
    if (w == pid) {
      r.ended = true;
      break;
    }
    if (w < 0 || Clock::now() >= deadline) break;
    ::usleep(2000);
  }
  if (r.ended) r.exit_status = WIFEXITED(status) ? WEXITSTATUS(status) : -1;
  return r;
}

}  // namespace rostella
