// rostella-modem-sim LINK [ok|busy|nodialtone|error|nocarrier|silence] [LOG]
// A Hayes modem on a pseudo-terminal, for trying the dialler by hand and for the end-to-end
// journeys: LINK (say demo/COM1) becomes a link to the pty's device; every command line the
// program sends, each "+++" and each hang-up are written to LOG (default: standard output), one
// a line, as they happen. Runs until SIGINT or SIGTERM, then removes the link.
#include <signal.h>

#include <cstdio>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <iostream>
#include <mutex>
#include <string>

#include "support/modem_sim.hpp"

using rostella::testing::DialAnswer;

int main(int argc, char** argv) {
  if (argc < 2 || argc > 4) {
    std::cerr << "usage: rostella-modem-sim LINK [ok|busy|nodialtone|error|nocarrier|silence] [LOG]\n";
    return 2;
  }
  DialAnswer answer = DialAnswer::Ok;
  if (argc >= 3) {
    const std::string a = argv[2];
    if (a == "ok")
      answer = DialAnswer::Ok;
    else if (a == "busy")
      answer = DialAnswer::Busy;
    else if (a == "nodialtone")
      answer = DialAnswer::NoDialtone;
    else if (a == "error")
      answer = DialAnswer::Error;
    else if (a == "nocarrier")
      answer = DialAnswer::NoCarrier;
    else if (a == "silence")
      answer = DialAnswer::Silence;
    else {
      std::cerr << "rostella-modem-sim: unknown answer " << a << "\n";
      return 2;
    }
  }
  sigset_t stop;
  sigemptyset(&stop);
  sigaddset(&stop, SIGINT);
  sigaddset(&stop, SIGTERM);
  pthread_sigmask(SIG_BLOCK, &stop, nullptr);  // before the serving thread starts

  std::ofstream log_file;
  if (argc == 4) log_file.open(argv[3], std::ios::app);
  std::ostream& log = argc == 4 ? static_cast<std::ostream&>(log_file) : std::cout;
  std::mutex log_mu;

  rostella::testing::ModemSim sim;
  sim.set_dial_answer(answer);
  sim.on_event([&](const std::string& e) {
    std::lock_guard lock(log_mu);
    log << e << std::endl;
  });
  const std::filesystem::path link = argv[1];
  sim.link_as(link);
  {
    std::lock_guard lock(log_mu);
    log << "ready " << sim.device() << std::endl;
  }
  int sig = 0;
  sigwait(&stop, &sig);
  std::error_code ec;
  std::filesystem::remove(link, ec);
  return 0;
}
