// start_background_thread: a thread that leaves the terminal's signals to the program's thread.
#include "platform/background_thread.hpp"

#include <pthread.h>
#include <signal.h>

#include <utility>

namespace rostella {

std::thread start_background_thread(std::function<void()> work) {
  sigset_t blocked;
  sigset_t before;
  sigfillset(&blocked);
  for (const int fault : {SIGSEGV, SIGBUS, SIGFPE, SIGILL, SIGABRT, SIGTRAP, SIGSYS})
    sigdelset(&blocked, fault);
  // A new thread takes the mask of the thread that starts it.
  ::pthread_sigmask(SIG_BLOCK, &blocked, &before);
  std::thread thread(std::move(work));
  ::pthread_sigmask(SIG_SETMASK, &before, nullptr);
  return thread;
}

}  // namespace rostella
