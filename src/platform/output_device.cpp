#include "platform/output_device.hpp"

#include <fcntl.h>
#include <poll.h>
#include <sys/stat.h>
#include <termios.h>
#include <unistd.h>

#include <cerrno>
#include <cstdlib>
#include <cstring>

namespace rostella {

namespace {

std::string upper_ascii(std::string_view s) {
  std::string out(s);
  for (char& c : out)
    if (c >= 'a' && c <= 'z') c = static_cast<char>(c - 'a' + 'A');
  return out;
}

std::string errno_text(int err) {
  return std::strerror(err);
}

// A file name ending in ".pdf" (upper-cased already), with something before it.
bool is_pdf_name(std::string_view upper) {
  return upper.size() > 4 && upper.ends_with(".PDF");
}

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

// ---- Devices ------------------------------------------------------------------------------

// A file or a character device opened by name. A terminal-type device (a serial port) is put
// into raw mode for the job and given its previous mode back at the end.
class FdDevice final : public OutputDevice {
 public:
  FdDevice(std::string where, int fd, int timeout_ms)
      : OutputDevice(std::move(where)), fd_(fd), timeout_ms_(timeout_ms) {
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
  SpoolDevice(std::string where, int fd, Spooler spooler, std::string dest, std::string_view format)
      : OutputDevice(std::move(where)), fd_(fd), spooler_(spooler), dest_(std::move(dest)), format_(format) {}
  ~SpoolDevice() override {
    if (fd_ >= 0) ::close(fd_);
  }

  DeviceResult write(std::string_view bytes) override {
    if (fd_ < 0) return DeviceResult::failure(EBADF, errno_text(EBADF));
    return write_all(fd_, bytes, -1);
  }

  DeviceResult finish() override {
    if (fd_ < 0) return DeviceResult::success();
    DeviceResult r = spooler_.submit(fd_, dest_, format_);
    if (!r.ok) return r;
    ::close(fd_);
    fd_ = -1;
    return r;
  }

 private:
  int fd_;
  Spooler spooler_;
  std::string dest_;
  std::string_view format_;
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

std::string lower_ascii(std::string s) {
  for (char& c : s)
    if (c >= 'A' && c <= 'Z') c = static_cast<char>(c - 'A' + 'a');
  return s;
}

// Where a name leads: its links followed (a dangling one too, since opening would create its
// target), the folders made canonical as far as they exist.
std::filesystem::path resolved(std::filesystem::path p) {
  std::error_code ec;
  for (int hops = 0; hops < 40 && std::filesystem::is_symlink(std::filesystem::symlink_status(p, ec));
       ++hops) {
    const std::filesystem::path target = std::filesystem::read_symlink(p, ec);
    if (ec) break;
    p = target.is_absolute() ? target : p.parent_path() / target;
  }
  const std::filesystem::path dir = std::filesystem::weakly_canonical(p.parent_path(), ec);
  return (ec ? p.parent_path() : dir) / p.filename();
}

// The program's own file a name reaches, by its name: another spelling of the folder ("./",
// a link) or of the letters' case, and a journal (-wal, -shm) that does not exist yet.
const std::filesystem::path* own_file_named(const std::filesystem::path& p,
                                            const std::vector<std::filesystem::path>& own) {
  const std::filesystem::path r = resolved(p);
  for (const std::filesystem::path& o : own) {
    const std::filesystem::path ro = resolved(o);
    if (r.parent_path() == ro.parent_path() &&
        lower_ascii(r.filename().string()) == lower_ascii(ro.filename().string()))
      return &o;
  }
  return nullptr;
}

// The program's own file an open descriptor is (a hard link has a name of its own).
const std::filesystem::path* own_file_open(int fd, const std::vector<std::filesystem::path>& own) {
  struct stat sf {};
  if (::fstat(fd, &sf) != 0) return nullptr;
  for (const std::filesystem::path& o : own) {
    struct stat so {};
    if (::stat(o.c_str(), &so) == 0 && so.st_dev == sf.st_dev && so.st_ino == sf.st_ino) return &o;
  }
  return nullptr;
}

constexpr int kDeviceTimeoutMs = 10000;

}  // namespace

// ---- Names and opening ----------------------------------------------------------------------

std::string device_word(std::string_view set_device) {
  std::string u = upper_ascii(set_device);
  while (!u.empty() && u.back() == ' ') u.pop_back();
  if (!u.empty() && u.back() == ':') u.pop_back();
  return u;
}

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
  const std::string u = device_word(name);
  if (u == "PRN") {
    d.kind = DeviceName::Kind::Printer;
    d.port = 0;
  } else if (u.size() == 4 && u.starts_with("LPT") && u[3] >= '1' && u[3] <= '3') {
    d.kind = DeviceName::Kind::Printer;
    d.port = u[3] - '0';
  } else if (u.size() == 4 && u.starts_with("COM") && u[3] >= '1' && u[3] <= '4') {
    d.kind = DeviceName::Kind::Serial;
    d.port = u[3] - '0';
  } else if (is_pdf_name(u)) {
    d.kind = DeviceName::Kind::PdfFile;
  } else if (u == "PDF") {
    d.kind = DeviceName::Kind::PdfPrinter;
  }
  return d;
}

OpenedDevice open_output_device(std::string_view set_device, const DeviceOptions& options) {
  const DeviceName name = parse_device_name(set_device);
  OpenedDevice out;
  const std::string shown = name.text.empty() ? std::string("(no device name)") : name.text;
  // A PDF device: its bytes are drawn as pages, and the PDF goes to the file or to the spooler
  // as an ordinary job (the spooler prints it as any PDF), on the default printer too.
  const bool pdf = name.kind == DeviceName::Kind::PdfFile || name.kind == DeviceName::Kind::PdfPrinter;
  if (pdf && !options.pdf) {
    out.error = shown + ": PDF output is not available";
    return out;
  }

  // A spooled job for dest (empty: the default printer); false when its job file cannot be made.
  auto spool_to = [&](std::string where, const std::string& dest) {
    int err = 0;
    const int fd = open_spool_file(options.spool_dir, err);
    if (fd < 0) {
      out.error = "Printer job file: " + errno_text(err);
      return false;
    }
    out.device = std::make_unique<SpoolDevice>(std::move(where), fd, options.spooler, dest,
                                               pdf ? Spooler::kPdfFormat : Spooler::kRawFormat);
    if (pdf) out.device = options.pdf(std::move(out.device));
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
        out.error = pretty + " not available: no printing system (CUPS) answers";
        return out;
      }
      std::string dest;
      if (name.port != 0 && options.spooler.destination_exists(pretty)) dest = pretty;
      if (dest.empty() && !options.spooler.default_destination()) {
        out.error = pretty + " not available and there is no default printer";
        return out;
      }
      if (!spool_to(dest.empty() ? "the default printer" : dest, dest)) return out;
      if (dest.empty() && name.port != 0)
        out.notice = pretty + " not available: printed on the default printer";
      return out;
    }
    case DeviceName::Kind::PdfPrinter: {
      if (!options.spooler.present()) {
        out.error = "PDF not available: no printing system (CUPS) answers";
        return out;
      }
      if (!options.spooler.default_destination()) {
        out.error = "PDF not available: there is no default printer";
        return out;
      }
      spool_to("the default printer", {});
      return out;
    }
    case DeviceName::Kind::Serial: {
      const std::string pretty = "COM" + std::to_string(name.port);
      const std::filesystem::path p =
          options.serial_path ? options.serial_path(name.port) : std::filesystem::path();
      const int fd = p.empty() ? -1 : ::open(p.c_str(), O_WRONLY | O_NOCTTY | O_NONBLOCK | O_CLOEXEC);
      if (fd < 0) {
        const int err = p.empty() ? ENOENT : errno;
        to_default_printer(pretty + " not available: " + errno_text(err));
        return out;
      }
      // A port is a character device; a COMn link to anything else (a file, the names file
      // itself) would be written over from its start.
      struct stat st {};
      if (::fstat(fd, &st) != 0 || !S_ISCHR(st.st_mode)) {
        const std::filesystem::path* own = own_file_open(fd, options.protected_files);
        ::close(fd);
        out.error = own ? pretty + " leads to " + own->filename().string() + ", a file of the program's own"
                        : pretty + " is not a serial port (" + p.string() + ")";
        return out;
      }
      out.device = std::make_unique<FdDevice>(pretty, fd, kDeviceTimeoutMs);
      return out;
    }
    case DeviceName::Kind::File:
    case DeviceName::Kind::Append:
    case DeviceName::Kind::PdfFile: {
      if (name.kind == DeviceName::Kind::Append && is_pdf_name(upper_ascii(name.text))) {
        out.error = "+" + name.text + ": a PDF file cannot be appended to";
        return out;
      }
      if (name.text.empty()) {
        to_default_printer("No device name for printed outputs");
        return out;
      }
      std::filesystem::path p(name.text);
      if (p.is_relative()) p = options.data_dir / p;
      if (own_file_named(p, options.protected_files)) {
        to_default_printer(shown + " is a file of the program's own", /*notice_says_why=*/true);
        return out;
      }
      // Emptied only once it is known not to be one of the program's own files by another name.
      const int flags = O_WRONLY | O_CREAT | O_NOCTTY | O_NONBLOCK | O_CLOEXEC |
                        (name.kind == DeviceName::Kind::Append ? O_APPEND : 0);
      const int fd = ::open(p.c_str(), flags, 0644);
      if (fd < 0) {
        const int err = errno;
        to_default_printer(shown + ": " + errno_text(err));
        return out;
      }
      if (own_file_open(fd, options.protected_files)) {
        ::close(fd);
        to_default_printer(shown + " is a file of the program's own", /*notice_says_why=*/true);
        return out;
      }
      struct stat st {};
      if (name.kind != DeviceName::Kind::Append && ::fstat(fd, &st) == 0 && S_ISREG(st.st_mode) &&
          ::ftruncate(fd, 0) != 0) {
        const int err = errno;
        ::close(fd);
        to_default_printer(shown + ": " + errno_text(err));
        return out;
      }
      out.device = std::make_unique<FdDevice>(p.string(), fd, kDeviceTimeoutMs);
      if (pdf) out.device = options.pdf(std::move(out.device));
      return out;
    }
  }
  return out;
}

}  // namespace rostella
