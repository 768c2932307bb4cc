#include "platform/output_device.hpp"

#include <fcntl.h>
#include <poll.h>
#include <spawn.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <termios.h>
#include <unistd.h>

#include <cerrno>
#include <cstdlib>
#include <cstring>

extern char** environ;

namespace rostella {

namespace {

std::string upper_ascii(std::string_view s) {
  std::string out(s);
  for (char& c : out)
    if (c >= 'a' && c <= 'z') c = static_cast<char>(c - 'a' + 'A');
  return out;
}

std::string errno_text(int err) { return std::strerror(err); }

// Writes all of bytes to fd, waiting at most timeout_ms for a non-blocking device to take more.
DeviceResult write_all(int fd, std::string_view bytes, int timeout_ms) {
  std::size_t done = 0;
  while (done < bytes.size()) {
    const ssize_t n = ::write(fd, bytes.data() + done, bytes.size() - done);
    if (n > 0) {
      done += static_cast<std::size_t>(n);
      continue;
    }
    if (n < 0 && errno == EINTR) continue;
    if (n < 0 && (errno == EAGAIN || errno == EWOULDBLOCK)) {
      pollfd p{fd, POLLOUT, 0};
      const int r = ::poll(&p, 1, timeout_ms);
      if (r > 0) continue;
      if (r < 0 && errno == EINTR) continue;
      return DeviceResult::failure(ETIMEDOUT, "device not ready", done);
    }
    const int err = n < 0 ? errno : EIO;
    return DeviceResult::failure(err, errno_text(err), done);
  }
  return DeviceResult::success();
}

// A child process started without a shell, its standard input from in_fd (-1: /dev/null),
// standard output captured when out is given, standard error captured always.
struct ChildResult {
  bool started = false;
  int status = -1;  // exit status, or -1 when it did not exit normally
  std::string out;
  std::string err;
};

void drain(int fd, std::string& into) {
  char buf[4096];
  for (;;) {
    const ssize_t n = ::read(fd, buf, sizeof buf);
    if (n > 0) {
      into.append(buf, static_cast<std::size_t>(n));
    } else if (n < 0 && errno == EINTR) {
      continue;
    } else {
      break;
    }
  }
}

ChildResult run_child(const std::vector<std::string>& argv, int in_fd, bool capture_out) {
  ChildResult result;
  int out_pipe[2] = {-1, -1};
  int err_pipe[2] = {-1, -1};
  if (::pipe2(err_pipe, O_CLOEXEC) != 0) return result;
  if (capture_out && ::pipe2(out_pipe, O_CLOEXEC) != 0) {
    ::close(err_pipe[0]);
    ::close(err_pipe[1]);
    return result;
  }
  posix_spawn_file_actions_t fa;
  posix_spawn_file_actions_init(&fa);
  if (in_fd >= 0) {
    posix_spawn_file_actions_adddup2(&fa, in_fd, 0);
  } else {
    posix_spawn_file_actions_addopen(&fa, 0, "/dev/null", O_RDONLY, 0);
  }
  if (capture_out) {
    posix_spawn_file_actions_adddup2(&fa, out_pipe[1], 1);
  } else {
    posix_spawn_file_actions_addopen(&fa, 1, "/dev/null", O_WRONLY, 0);
  }
  posix_spawn_file_actions_adddup2(&fa, err_pipe[1], 2);

  std::vector<char*> args;
  for (const std::string& a : argv) args.push_back(const_cast<char*>(a.c_str()));
  args.push_back(nullptr);
  pid_t pid = 0;
  const int rc = ::posix_spawnp(&pid, args[0], &fa, nullptr, args.data(), environ);
  posix_spawn_file_actions_destroy(&fa);
  ::close(err_pipe[1]);
  if (capture_out) ::close(out_pipe[1]);
  if (rc != 0) {
    ::close(err_pipe[0]);
    if (capture_out) ::close(out_pipe[0]);
    result.err = errno_text(rc);
    return result;
  }
  result.started = true;
  // Both pipes are small in practice (a line or two); read standard output first, then error.
  if (capture_out) {
    drain(out_pipe[0], result.out);
    ::close(out_pipe[0]);
  }
  drain(err_pipe[0], result.err);
  ::close(err_pipe[0]);
  int status = 0;
  while (::waitpid(pid, &status, 0) < 0 && errno == EINTR) {
  }
  result.status = WIFEXITED(status) ? WEXITSTATUS(status) : -1;
  return result;
}

std::string first_line(std::string s) {
  const auto nl = s.find('\n');
  if (nl != std::string::npos) s.resize(nl);
  while (!s.empty() && (s.back() == ' ' || s.back() == '\r')) s.pop_back();
  return s;
}

bool on_path(const char* program) {
  const char* path = std::getenv("PATH");
  std::string_view rest = path ? path : "/usr/local/bin:/usr/bin:/bin";
  while (true) {
    const auto colon = rest.find(':');
    const std::string dir(rest.substr(0, colon));
    const std::string candidate = (dir.empty() ? std::string(".") : dir) + "/" + program;
    if (::access(candidate.c_str(), X_OK) == 0) return true;
    if (colon == std::string_view::npos) return false;
    rest.remove_prefix(colon + 1);
  }
}

// ---- Devices ------------------------------------------------------------------------------

// A file or a character device opened by name. A terminal-type device (a serial port) is put
// into raw mode for the job and given its previous mode back at the end.
class FdDevice final : public OutputDevice {
 public:
  FdDevice(std::string where, int fd, int timeout_ms) : OutputDevice(std::move(where)), fd_(fd), timeout_ms_(timeout_ms) {
    if (::isatty(fd_) && ::tcgetattr(fd_, &saved_) == 0) {
      termios raw = saved_;
      ::cfmakeraw(&raw);
      raw.c_cflag |= CLOCAL;
      if (::tcsetattr(fd_, TCSADRAIN, &raw) == 0) restore_ = true;
    }
  }
  ~FdDevice() override { close_fd(); }

  DeviceResult write(std::string_view bytes) override {
    if (fd_ < 0) return DeviceResult::failure(EBADF, errno_text(EBADF));
    return write_all(fd_, bytes, timeout_ms_);
  }

  DeviceResult finish() override {
    if (fd_ < 0) return DeviceResult::success();
    if (restore_) {
      ::tcdrain(fd_);
    } else if (::fsync(fd_) != 0 && errno != EINVAL && errno != EROFS) {
      const int err = errno;
      return DeviceResult::failure(err, errno_text(err));
    }
    const int fd = fd_;
    restore_mode();
    fd_ = -1;
    if (::close(fd) != 0 && errno != EINTR) {
      const int err = errno;
      return DeviceResult::failure(err, errno_text(err));
    }
    return DeviceResult::success();
  }

 private:
  void restore_mode() {
    if (restore_) ::tcsetattr(fd_, TCSADRAIN, &saved_);
    restore_ = false;
  }
  void close_fd() {
    if (fd_ < 0) return;
    restore_mode();
    ::close(fd_);
    fd_ = -1;
  }

  int fd_;
  int timeout_ms_;
  termios saved_{};
  bool restore_ = false;
};

// A job for the spooler: kept in an unlinked temporary file and handed to `lp` whole when it
// ends, so a job that is abandoned (or a program that is killed) prints nothing at all, and a
// refused job can be handed over again.
class SpoolDevice final : public OutputDevice {
 public:
  SpoolDevice(std::string where, int fd, Spooler spooler, std::string dest)
      : OutputDevice(std::move(where)), fd_(fd), spooler_(spooler), dest_(std::move(dest)) {}
  ~SpoolDevice() override {
    if (fd_ >= 0) ::close(fd_);
  }

  DeviceResult write(std::string_view bytes) override {
    if (fd_ < 0) return DeviceResult::failure(EBADF, errno_text(EBADF));
    return write_all(fd_, bytes, -1);
  }

  DeviceResult finish() override {
    if (fd_ < 0) return DeviceResult::success();
    DeviceResult r = spooler_.submit(fd_, dest_);
    if (!r.ok) return r;
    ::close(fd_);
    fd_ = -1;
    return r;
  }

 private:
  int fd_;
  Spooler spooler_;
  std::string dest_;
};

int open_spool_file(const std::filesystem::path& dir_given, int& err) {
  std::filesystem::path dir = dir_given;
  if (dir.empty()) {
    const char* t = std::getenv("TMPDIR");
    dir = t && *t ? t : "/tmp";
  }
  int fd = ::open(dir.c_str(), O_TMPFILE | O_RDWR | O_CLOEXEC, 0600);
  if (fd >= 0) return fd;
  // File systems without O_TMPFILE: a named file, unlinked at once.
  std::string templ = (dir / "rostella-job-XXXXXX").string();
  fd = ::mkostemp(templ.data(), O_CLOEXEC);
  if (fd < 0) {
    err = errno;
    return -1;
  }
  ::unlink(templ.c_str());
  return fd;
}

bool same_file(const std::filesystem::path& a, const std::filesystem::path& b) {
  struct stat sa {};
  struct stat sb {};
  if (::stat(a.c_str(), &sa) != 0 || ::stat(b.c_str(), &sb) != 0) return false;
  return sa.st_dev == sb.st_dev && sa.st_ino == sb.st_ino;
}

constexpr int kDeviceTimeoutMs = 10000;

}  // namespace

// ---- Spooler ------------------------------------------------------------------------------

bool Spooler::present() const { return on_path("lp"); }

std::optional<std::string> Spooler::default_destination() const {
  if (!on_path("lpstat")) return std::nullopt;
  const ChildResult r = run_child({"lpstat", "-d"}, -1, true);
  if (!r.started || r.status != 0) return std::nullopt;
  // "system default destination: q" or "no system default destination".
  constexpr std::string_view kPrefix = "system default destination:";
  const std::string line = first_line(r.out);
  const auto at = line.find(kPrefix);
  if (at == std::string::npos) return std::nullopt;
  std::string dest = line.substr(at + kPrefix.size());
  while (!dest.empty() && dest.front() == ' ') dest.erase(dest.begin());
  if (dest.empty()) return std::nullopt;
  return dest;
}

bool Spooler::destination_exists(const std::string& name) const {
  if (!on_path("lpstat")) return false;
  const ChildResult r = run_child({"lpstat", "-a", name}, -1, true);
  return r.started && r.status == 0;
}

DeviceResult Spooler::submit(int fd, const std::string& dest) const {
  if (::lseek(fd, 0, SEEK_SET) != 0) {
    const int err = errno;
    return DeviceResult::failure(err, errno_text(err));
  }
  std::vector<std::string> argv = {"lp", "-s", "-o", "raw"};
  if (!dest.empty()) {
    argv.push_back("-d");
    argv.push_back(dest);
  }
  const ChildResult r = run_child(argv, fd, false);
  if (!r.started) return DeviceResult::failure(ENOENT, "lp: " + (r.err.empty() ? errno_text(ENOENT) : r.err));
  if (r.status == 0) return DeviceResult::success();
  std::string why = first_line(r.err);
  if (why.empty()) why = "lp ended with status " + std::to_string(r.status);
  return DeviceResult::failure(EIO, why);
}

// ---- Names and opening ----------------------------------------------------------------------

DeviceName parse_device_name(std::string_view set_device) {
  std::string name(set_device);
  while (!name.empty() && name.back() == ' ') name.pop_back();
  DeviceName d;
  if (!name.empty() && name.front() == '+') {
    std::size_t i = 1;
    while (i < name.size() && name[i] == ' ') ++i;
    d.kind = DeviceName::Kind::Append;
    d.text = name.substr(i);
    return d;
  }
  d.text = name;
  std::string u = upper_ascii(name);
  if (!u.empty() && u.back() == ':') u.pop_back();
  if (u == "PRN") {
    d.kind = DeviceName::Kind::Printer;
    d.port = 0;
  } else if (u.size() == 4 && u.starts_with("LPT") && u[3] >= '1' && u[3] <= '3') {
    d.kind = DeviceName::Kind::Printer;
    d.port = u[3] - '0';
  } else if (u.size() == 4 && u.starts_with("COM") && u[3] >= '1' && u[3] <= '4') {
    d.kind = DeviceName::Kind::Serial;
    d.port = u[3] - '0';
  }
  return d;
}

OpenedDevice open_output_device(std::string_view set_device, const DeviceOptions& options) {
  const DeviceName name = parse_device_name(set_device);
  OpenedDevice out;
  const std::string shown = name.text.empty() ? std::string("(no device name)") : name.text;

  // A spooled job for dest (empty: the default printer); false when its job file cannot be made.
  auto spool_to = [&](std::string where, const std::string& dest) {
    int err = 0;
    const int fd = open_spool_file(options.spool_dir, err);
    if (fd < 0) {
      out.error = "Printer job file: " + errno_text(err);
      return false;
    }
    out.device = std::make_unique<SpoolDevice>(std::move(where), fd, options.spooler, dest);
    return true;
  };

  // The default printer, for a device that cannot take the job: only where a spooler has one.
  // The notice names the device, or says why where "not available" would not tell the user.
  auto to_default_printer = [&](const std::string& why, bool notice_says_why = false) {
    if (!options.spooler.present() || !options.spooler.default_destination()) {
      out.error = why;
      return;
    }
    if (spool_to("the default printer", {}))
      out.notice = (notice_says_why ? why : shown + " not available") + ": printed on the default printer";
  };

  switch (name.kind) {
    case DeviceName::Kind::Printer: {
      const std::string pretty = name.port == 0 ? "PRN" : "LPT" + std::to_string(name.port);
      if (!options.spooler.present()) {
        out.error = pretty + " not available: no printing system (lp) installed";
        return out;
      }
      std::string dest;
      if (name.port != 0 && options.spooler.destination_exists(pretty)) dest = pretty;
      if (dest.empty() && !options.spooler.default_destination()) {
        out.error = pretty + " not available and there is no default printer";
        return out;
      }
      if (!spool_to(dest.empty() ? "the default printer" : dest, dest)) return out;
      if (dest.empty() && name.port != 0) out.notice = pretty + " not available: printed on the default printer";
      return out;
    }
    case DeviceName::Kind::Serial: {
      const std::string pretty = "COM" + std::to_string(name.port);
      const std::filesystem::path p = options.serial_path ? options.serial_path(name.port) : std::filesystem::path();
      const int fd = p.empty() ? -1 : ::open(p.c_str(), O_WRONLY | O_NOCTTY | O_NONBLOCK | O_CLOEXEC);
      if (fd < 0) {
        const int err = p.empty() ? ENOENT : errno;
        to_default_printer(pretty + " not available: " + errno_text(err));
        return out;
      }
      out.device = std::make_unique<FdDevice>(pretty, fd, kDeviceTimeoutMs);
      return out;
    }
    case DeviceName::Kind::File:
    case DeviceName::Kind::Append: {
      if (name.text.empty()) {
        to_default_printer("No device name for printed outputs");
        return out;
      }
      std::filesystem::path p(name.text);
      if (p.is_relative()) p = options.data_dir / p;
      for (const std::filesystem::path& own : options.protected_files) {
        if (same_file(p, own)) {
          to_default_printer(shown + " is a file of the program's own", /*notice_says_why=*/true);
          return out;
        }
      }
      const int flags = O_WRONLY | O_CREAT | O_NOCTTY | O_NONBLOCK | O_CLOEXEC |
                        (name.kind == DeviceName::Kind::Append ? O_APPEND : O_TRUNC);
      const int fd = ::open(p.c_str(), flags, 0644);
      if (fd < 0) {
        const int err = errno;
        to_default_printer(shown + ": " + errno_text(err));
        return out;
      }
      out.device = std::make_unique<FdDevice>(p.string(), fd, kDeviceTimeoutMs);
      return out;
    }
  }
  return out;
}

}  // namespace rostella
