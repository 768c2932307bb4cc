/*
 * Plays the modem from one background thread on the master side of a pseudo-terminal. serve()
 * reads bytes and passes them one at a time to take(), which gathers them into lines; command()
 * carries out a finished AT line, and its replies go back through answer() and send(). Received
 * bytes and events are kept under mu_, and cv_ wakes the tests waiting for them.
 */
#include "support/modem_sim.hpp"

#include <fcntl.h>
#include <poll.h>
#include <stdlib.h>
#include <unistd.h>

#include <cctype>
#include <cerrno>
#include <cstring>
#include <stdexcept>

namespace rostella::testing {

namespace {

std::string upper(std::string s) {
  // The cast matters because toupper is undefined for a negative char.
  for (char& c : s) c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
  return s;
}

}  // namespace

ModemSim::ModemSim() {
  // Non-blocking, so that a full buffer shows up in send() as EAGAIN instead of stalling the
  // thread inside write.
  master_ = ::posix_openpt(O_RDWR | O_NOCTTY | O_NONBLOCK | O_CLOEXEC);
  if (master_ < 0 || ::grantpt(master_) != 0 || ::unlockpt(master_) != 0)
    throw std::runtime_error(std::string("pseudo-terminal: ") + std::strerror(errno));
  char name[128];
  if (::ptsname_r(master_, name, sizeof name) != 0) throw std::runtime_error("ptsname_r failed");
  device_ = name;
  // Started last, because the thread uses master_ at once.
  thread_ = std::thread([this] { serve(); });
}

ModemSim::~ModemSim() {
  stop_ = true;
  // Joined before the close, since the thread still polls and reads master_ until it ends.
  thread_.join();
  ::close(master_);
}

void ModemSim::link_as(const std::filesystem::path& link) const {
  std::error_code ec;
  // An error here is ignored; create_symlink throws if something still stands at that path.
  std::filesystem::remove(link, ec);
  std::filesystem::create_symlink(device_, link);
}

void ModemSim::set_dial_answer(DialAnswer a) {
  std::lock_guard lock(mu_);
  dial_answer_ = a;
}

std::string ModemSim::received() const {
  std::lock_guard lock(mu_);
  return received_;
}

std::vector<std::string> ModemSim::events() const {
  std::lock_guard lock(mu_);
  return events_;
}

void ModemSim::clear() {
  std::lock_guard lock(mu_);
  received_.clear();
  events_.clear();
}

bool ModemSim::wait_until(const std::function<bool(const std::vector<std::string>&)>& pred,
                          std::chrono::milliseconds timeout) const {
  std::unique_lock lock(mu_);
  // pred runs with mu_ held, so it must not call received() or events(), which take the same lock.
  return cv_.wait_for(lock, timeout, [&] { return pred(events_); });
}

bool ModemSim::wait_for_bytes(std::size_t n, std::chrono::milliseconds timeout) const {
  std::unique_lock lock(mu_);
  return cv_.wait_for(lock, timeout, [&] { return received_.size() >= n; });
}

bool ModemSim::wait_for_hangup(std::chrono::milliseconds timeout) const {
  // Looks at the last event, so an old hang-up satisfies it at once: call clear() before waiting
  // for a new one.
  return wait_until([](const std::vector<std::string>& ev) { return !ev.empty() && ev.back() == "hang-up"; },
                    timeout);
}

void ModemSim::on_event(std::function<void(const std::string&)> f) {
  std::lock_guard lock(mu_);
  on_event_ = std::move(f);
}

void ModemSim::event(const std::string& what) {
  std::function<void(const std::string&)> f;
  {
    std::lock_guard lock(mu_);
    events_.push_back(what);
    // Copied so that it can be called after the lock is dropped; the callback may then use
    // received() or events(). It runs on the serving thread, which serves nothing until it
    // returns.
    f = on_event_;
  }
  cv_.notify_all();
  if (f) f(what);
}

void ModemSim::serve() {
  while (!stop_) {
    pollfd p{master_, POLLIN, 0};
    const int r = ::poll(&p, 1, 20);
    if (r <= 0) continue;
    if (p.revents & POLLIN) {
      char buf[256];
      const ssize_t n = ::read(master_, buf, sizeof buf);
      if (n > 0) {
        // Set by the first bytes, not by the opening: a program that opens and closes the device
        // without writing leaves no "hang-up".
        line_open_ = true;
        {
          std::lock_guard lock(mu_);
          // The whole chunk is recorded before any of it is acted on, so wait_for_bytes() can
          // return before the command has been answered.
          received_.append(buf, static_cast<std::size_t>(n));
        }
        cv_.notify_all();
        for (ssize_t i = 0; i < n; ++i) take(buf[i]);
        // Goes back to reading first, so bytes still queued at a close are handled before the
        // hang-up is reported.
        continue;
      }
    }
    if (p.revents & (POLLHUP | POLLERR)) {
      // Every opener of the device has closed it: the line dropped, as a modem sees DTR fall.
      // The pty stays hung up until the next open, so look again a little later.
      if (line_open_) {
        line_open_ = false;
        // Half a line left by one session must not run into the first command of the next.
        line_.clear();
        event("hang-up");
      }
      std::this_thread::sleep_for(std::chrono::milliseconds(10));
    }
  }
}

void ModemSim::take(char c) {
  // Echoing comes before acting, so the line "ATE0" is itself still echoed, up to its carriage
  // return.
  if (echo_) send(std::string(1, c));
  if (c == '\r') {
    const std::string line = line_;
    line_.clear();
    if (upper(line).starts_with("AT")) command(line);
    return;
  }
  if (c == '\n') return;
  line_.push_back(c);
  // Matches at the end of whatever has been gathered, with no pause needed around it; "abc+++"
  // counts too.
  if (line_.ends_with("+++")) {
    line_.clear();
    event("+++");
    answer("OK");
  }
}

void ModemSim::command(const std::string& line) {
  event(line);
  const std::string cmd = upper(line.substr(2));
  std::size_t i = 0;
  // Without digits the value is 0, so a bare "E" turns echo off, as "E0" does.
  auto number = [&] {
    int v = 0;
    while (i < cmd.size() && std::isdigit(static_cast<unsigned char>(cmd[i]))) v = v * 10 + (cmd[i++] - '0');
    return v;
  };
  while (i < cmd.size()) {
    const char c = cmd[i++];
    switch (c) {
      case ' ':
        break;
      case 'E':
        echo_ = number() != 0;
        break;
      case 'V':
        verbose_ = number() != 0;
        break;
      case 'X':
      case 'H':
      case 'Z':
      case 'Q':
      case 'L':
      case 'M':
        // The value is unused, but its digits must be consumed or the loop would take them for
        // unknown commands.
        number();
        break;
      case 'D': {
        // The rest of the line is the dial string.
        DialAnswer a;
        {
          std::lock_guard lock(mu_);
          a = dial_answer_;
        }
        switch (a) {
          case DialAnswer::Ok:
            answer("OK");
            break;
          case DialAnswer::NoDialtone:
            answer("NO DIALTONE");
            break;
          case DialAnswer::Busy:
            answer("BUSY");
            break;
          case DialAnswer::Error:
            answer("ERROR");
            break;
          case DialAnswer::NoCarrier:
            answer("NO CARRIER");
            break;
          case DialAnswer::Silence:
            break;
        }
        // Ends the line without the closing OK, so a dial gets one answer or, for Silence, none.
        return;
      }
      default:
        // Settings made earlier in the line stay: "ATE0S1" turns echo off and then answers ERROR.
        answer("ERROR");
        return;
    }
  }
  answer("OK");
}

void ModemSim::answer(const std::string& word) {
  // Already follows a V in the same line: "ATV0" is answered with "0" and a carriage return.
  if (verbose_) {
    send("\r\n" + word + "\r\n");
    return;
  }
  // A word missing from this table would send nothing in numeric mode, so new answers need an
  // entry here.
  static const std::pair<const char*, const char*> codes[] = {
      {"OK", "0"}, {"NO CARRIER", "3"}, {"ERROR", "4"}, {"NO DIALTONE", "6"}, {"BUSY", "7"}};
  for (const auto& [w, n] : codes)
    if (word == w) send(std::string(n) + "\r");
}

void ModemSim::send(const std::string& bytes) {
  std::size_t done = 0;
  while (done < bytes.size()) {
    const ssize_t n = ::write(master_, bytes.data() + done, bytes.size() - done);
    if (n > 0) {
      done += static_cast<std::size_t>(n);
    } else if (n < 0 && errno == EAGAIN) {
      std::this_thread::sleep_for(std::chrono::milliseconds(1));
    } else {
      return;  // the line has gone
    }
  }
}

}  // namespace rostella::testing
