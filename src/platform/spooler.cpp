// The spooler through libcups: destinations, the default one, and jobs with their errors.
#include <cups/cups.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>

#include "platform/output_device.hpp"
#include "platform/shared_library.hpp"

namespace rostella {

namespace {

// The functions of libcups the spooler uses, loaded at its first question to the scheduler.
// clang-format off
#define CUPS_FUNCTIONS(F)  \
  F(cupsSetServer)         \
  F(cupsServer)            \
  F(ippPort)               \
  F(cupsEncryption)        \
  F(httpConnect2)          \
  F(httpClose)             \
  F(cupsGetNamedDest)      \
  F(cupsFreeDests)         \
  F(cupsLastErrorString)   \
  F(cupsCreateJob)         \
  F(cupsCancelJob2)        \
  F(cupsStartDocument)     \
  F(cupsWriteRequestData)  \
  F(cupsFinishDocument)
// clang-format on
ROSTELLA_LIBRARY(Cups, cups, "libcups.so.2", CUPS_FUNCTIONS)

// One connection to the scheduler for one question or one job.
class Connection {
 public:
  Connection() {
    // The scheduler is looked up again each time (the environment or client.conf may name
    // another since the last job), the way every run of lp looks it up.
    if (!cups().error.empty()) return;
    // Null drops the server name set or found earlier, so cupsServer() below works it out afresh.
    cups().cupsSetServer(nullptr);
    // Blocking, with at most 30000 ms to connect; a failure leaves http_ null, which callers test
    // through http().
    http_ = cups().httpConnect2(cups().cupsServer(), cups().ippPort(), nullptr, AF_UNSPEC,
                                cups().cupsEncryption(), 1, 30000, nullptr);
  }
  ~Connection() {
    if (http_) cups().httpClose(http_);
  }
  Connection(const Connection&) = delete;
  Connection& operator=(const Connection&) = delete;
  http_t* http() const { return http_; }

 private:
  http_t* http_ = nullptr;
};

// A destination the scheduler named; freed with the holder.
class Dest {
 public:
  // A null name asks for the default destination. Without a connection nothing is asked, because
  // libcups takes a null http as its own default connection.
  Dest(http_t* http, const char* name)
      : dest_(http ? cups().cupsGetNamedDest(http, name, nullptr) : nullptr) {}
  ~Dest() {
    if (dest_) cups().cupsFreeDests(1, dest_);
  }
  Dest(const Dest&) = delete;
  Dest& operator=(const Dest&) = delete;
  explicit operator bool() const { return dest_ != nullptr; }
  // Only valid after the bool test succeeded; the text belongs to dest_ and goes with the holder.
  const char* name() const { return dest_->name; }

 private:
  cups_dest_t* dest_;
};

// libcups keeps only the latest error, so this must run before any further cups call.
std::string scheduler_text(const char* fallback) {
  const char* t = cups().cupsLastErrorString();
  return t && *t ? std::string(t) : std::string(fallback);
}

}  // namespace

// False both when the library did not load and when no scheduler answers; the temporary connection
// closes at once.
bool Spooler::present() const {
  return Connection().http() != nullptr;
}

std::optional<std::string> Spooler::default_destination() const {
  const Connection c;
  const Dest d(c.http(), nullptr);
  if (!d) return std::nullopt;
  return std::string(d.name());
}

bool Spooler::destination_exists(const std::string& name) const {
  const Connection c;
  return static_cast<bool>(Dest(c.http(), name.c_str()));
}

// Sends the file as a job of one document: create, start, write, finish. Once the job exists, each
// failure asks the scheduler to cancel it, so no partial job is left waiting.
DeviceResult Spooler::submit(int fd, const std::string& dest, std::string_view format) const {
  // The whole file is sent wherever its offset stood; a pipe fails here, before any job exists.
  if (::lseek(fd, 0, SEEK_SET) != 0) {
    const int err = errno;
    return DeviceResult::failure(err, std::strerror(err));
  }
  const Connection c;
  // Tested before http(), since the message below calls cupsServer(), a null pointer when loading
  // failed.
  if (!cups().error.empty()) return DeviceResult::failure(EIO, "No printing system: " + cups().error);
  if (!c.http())
    return DeviceResult::failure(EIO,
                                 "No printing system answers (" + std::string(cups().cupsServer()) + ")");
  const Dest d(c.http(), dest.empty() ? nullptr : dest.c_str());
  if (!d) {
    return DeviceResult::failure(
        EIO, dest.empty() ? "There is no default printer" : scheduler_text(("No printer " + dest).c_str()));
  }
  const int job = cups().cupsCreateJob(c.http(), d.name(), "ROSTELLA", 0, nullptr);
  if (job == 0) return DeviceResult::failure(EIO, scheduler_text("The job was refused"));
  // A string_view need not end in a null byte, which the C call needs.
  const std::string fmt(format);
  auto give_up = [&](const char* fallback) {
    // Taken first, as the cancel replaces the last error.
    const std::string why = scheduler_text(fallback);
    cups().cupsCancelJob2(c.http(), d.name(), job, 0);
    return DeviceResult::failure(EIO, why);
  };
  if (cups().cupsStartDocument(c.http(), d.name(), job, "ROSTELLA", fmt.c_str(), 1) != HTTP_STATUS_CONTINUE)
    return give_up("The job was refused");
  // A file of 150000 bytes can go as 65536, 65536 and 18928.
  char buf[64 * 1024];
  for (;;) {
    const ssize_t n = ::read(fd, buf, sizeof buf);
    if (n == 0) break;
    if (n < 0 && errno == EINTR) continue;
    if (n < 0) {
      const int err = errno;
      // The document request is still open on this connection, so it is ended before the cancel
      // uses the same one.
      cups().cupsFinishDocument(c.http(), d.name());
      cups().cupsCancelJob2(c.http(), d.name(), job, 0);
      return DeviceResult::failure(err, std::strerror(err));
    }
    if (cups().cupsWriteRequestData(c.http(), buf, static_cast<std::size_t>(n)) != HTTP_STATUS_CONTINUE) {
      // Saved before the two calls below overwrite it.
      const std::string why = scheduler_text("The job could not be sent");
      cups().cupsFinishDocument(c.http(), d.name());
      cups().cupsCancelJob2(c.http(), d.name(), job, 0);
      return DeviceResult::failure(EIO, why);
    }
  }
  // The scheduler's answer to the whole document comes only here, so data sent without error can
  // still be refused.
  if (cups().cupsFinishDocument(c.http(), d.name()) != IPP_STATUS_OK) return give_up("The job was refused");
  return DeviceResult::success();
}

}  // namespace rostella
