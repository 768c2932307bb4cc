#include "data/setup_file.hpp"

#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <vector>

#include "data/file_io.hpp"

namespace rostella {
namespace {

// Writes and reads the fields at their offsets; one table of offsets serves both directions.
struct Writer {
  SettingsBytes& b;
  std::size_t at = 0;
  template <std::size_t N>
  void text(const Text<N>& t) {
    std::memcpy(b.data() + at, t.data(), N);
    at += N;
  }
  void byte(std::uint8_t v) { b[at++] = v; }
  void i16(std::int16_t v) {
    const auto u = static_cast<std::uint16_t>(v);
    b[at++] = static_cast<std::uint8_t>(u & 0xFF);
    b[at++] = static_cast<std::uint8_t>(u >> 8);
  }
};

struct Reader {
  const SettingsBytes& b;
  std::size_t at = 0;
  template <std::size_t N>
  void text(Text<N>& t) {
    std::memcpy(t.data(), b.data() + at, N);
    at += N;
  }
  void byte(std::uint8_t& v) { v = b[at++]; }
  void i16(std::int16_t& v) {
    const auto u = static_cast<std::uint16_t>(b[at] | (b[at + 1] << 8));
    v = static_cast<std::int16_t>(u);
    at += 2;
  }
};

// The one place that knows the field order; R is a const or non-const SettingsRecord.
template <class IO, class R>
void fields(IO& io, R& r) {
  io.text(r.SET_CATEGORY);                             // 0
  io.text(r.SET_TITLE);                                // 4
  io.text(r.SET_MRG_SALUT);                            // 34
  io.text(r.SET_DEF_SALUT);                            // 35
  io.text(r.SET_SALUT_OVERRIDE);                       // 55
  io.byte(r.SET_LABEL_SEQ);                            // 56
  io.byte(r.SET_REPORT_SEQ);                           // 57
  io.byte(r.SET_LABEL_FORMAT);                         // 58
  io.byte(r.SET_ENV_LEFT);                             // 59
  io.byte(r.SET_ENV_LINES);                            // 60
  io.byte(r.SET_PRINTER_TYPE);                         // 61
  io.i16(r.SET_MODEM_PORT);                            // 62
  io.i16(r.SET_MODEM_SPEED);                           // 64
  io.text(r.SET_DIAL_TYPE);                            // 66
  io.text(r.SET_REUSE_DATA);                           // 67
  io.text(r.SET_NEWPAGE_LETTER);                       // 68
  io.byte(r.SET_FROM_MONTH);                           // 69
  io.byte(r.SET_TO_MONTH);                             // 70
  io.text(r.SET_FROM_YEAR);                            // 71
  for (auto& line : r.SET_RETURN_ADDR) io.text(line);  // 73
  io.text(r.SET_ENV_RETURN);                           // 238
  io.byte(r.SET_ENV_RET_LEFT);                         // 239
  io.text(r.SET_DEVICE);                               // 240
  io.text(r.SET_PAGE_NUMBERS);                         // 260
  io.text(r.SET_CODE_8LPI);                            // 261
  io.text(r.SET_CODE_COMPRESS);                        // 281
  io.text(r.SET_AREA_CODE);                            // 301
  io.text(r.SET_DIAL_LONG);                            // 304
  io.byte(r.SET_ENV_GAP);                              // 314
  io.byte(r.SET_ALARM_DAYS);                           // 315
  io.text(r.SET_SEND_CODE);                            // 316
  io.text(r.SET_DIAL_LOCAL);                           // 336
  io.text(r.SET_OCR_FORMAT);                           // 341
}

bool read_at(int fd, std::uint8_t* p, std::size_t n, off_t at) {
  std::size_t done = 0;
  while (done < n) {
    const ssize_t r = ::pread(fd, p + done, n - done, at + static_cast<off_t>(done));
    if (r < 0 && errno == EINTR) continue;
    if (r <= 0) {
      if (r == 0) errno = EIO;  // the file shrank under us
      return false;
    }
    done += static_cast<std::size_t>(r);
  }
  return true;
}

}  // namespace

SettingsBytes encode_settings(const SettingsRecord& r) {
  SettingsBytes b{};
  Writer w{b};
  fields(w, r);
  return b;
}

SettingsRecord decode_settings(const SettingsBytes& b) {
  SettingsRecord r;
  Reader rd{b};
  fields(rd, r);
  return r;
}

SettingsRecord default_settings() {
  SettingsRecord s;
  // Selection: all names, the whole year, any year.
  s.SET_FROM_MONTH = 1;
  s.SET_TO_MONTH = 12;
  // Mail merge and salutations.
  // No default salutation: a name without a title is greeted "Sir or Madam:".
  s.SET_MRG_SALUT = "Y";
  s.SET_SALUT_OVERRIDE = "N";
  // Labels, envelopes and reports.
  s.SET_LABEL_SEQ = 1;
  s.SET_REPORT_SEQ = 1;
  s.SET_LABEL_FORMAT = 2;
  s.SET_ENV_LEFT = 40;
  s.SET_ENV_LINES = 24;
  s.SET_ENV_GAP = 0;
  s.SET_ENV_RETURN = "N";
  s.SET_ENV_RET_LEFT = 2;
  s.SET_NEWPAGE_LETTER = "N";
  s.SET_PAGE_NUMBERS = "Y";
  s.SET_OCR_FORMAT = "N";
  s.SET_PRINTER_TYPE = 1;
  // Output goes to a file in the data folder, which works on a machine without a printer.
  s.SET_DEVICE = "PRINTER.TXT";
  // Names form and dates.
  s.SET_REUSE_DATA = "N";
  s.SET_ALARM_DAYS = 7;
  // Dialling.
  s.SET_MODEM_PORT = 1;
  s.SET_MODEM_SPEED = 2400;
  s.SET_DIAL_TYPE = "T";
  return s;
}

SetupFile::~SetupFile() {
  close();
}

SetupFile::SetupFile(SetupFile&& other) noexcept
    : fd_(other.fd_),
      path_(std::move(other.path_)),
      real_path_(std::move(other.real_path_)),
      error_(other.error_),
      error_text_(std::move(other.error_text_)) {
  other.fd_ = -1;
}

SetupFile& SetupFile::operator=(SetupFile&& other) noexcept {
  if (this != &other) {
    close();
    fd_ = other.fd_;
    path_ = std::move(other.path_);
    real_path_ = std::move(other.real_path_);
    error_ = other.error_;
    error_text_ = std::move(other.error_text_);
    other.fd_ = -1;
  }
  return *this;
}

bool SetupFile::fail(FileError e, std::string text) {
  error_ = e;
  error_text_ = text.empty() ? file_error_text(e) : std::move(text);
  return false;
}

bool SetupFile::fail_errno(int err) {
  return fail(file_error_of_errno(err), file_error_text_of_errno(err));
}

bool SetupFile::ok() {
  error_ = FileError::None;
  error_text_.clear();
  return true;
}

bool SetupFile::open(const std::filesystem::path& path) {
  close();
  path_ = path;
  const int fd = ::open(path.c_str(), O_RDWR | O_CLOEXEC);
  if (fd < 0) {
    if (errno == ENOENT) return fail(FileError::FileNotFound);
    if (errno == EISDIR) return fail(FileError::NotOurFile);
    return fail(FileError::AccessDenied);
  }
  struct stat st {};
  if (::fstat(fd, &st) != 0 || !S_ISREG(st.st_mode) ||
      st.st_size < static_cast<off_t>(SETTINGS_RECORD_SIZE)) {
    ::close(fd);
    return fail(FileError::NotOurFile);
  }
  std::error_code ec;
  real_path_ = std::filesystem::is_symlink(path, ec) ? std::filesystem::canonical(path, ec) : path;
  if (ec) real_path_ = path;
  fd_ = fd;
  return ok();
}

void SetupFile::close() {
  if (fd_ >= 0) ::close(fd_);
  fd_ = -1;
}

void SetupFile::follow_replacement() {
  // Another program on the same folder may have rewritten the file since we opened it, which
  // replaces it by a new one: read (and keep the tail of) that one, not the old one we hold.
  struct stat held {
  }, now{};
  if (::fstat(fd_, &held) != 0 || ::stat(real_path_.c_str(), &now) != 0) return;
  if (held.st_ino == now.st_ino && held.st_dev == now.st_dev) return;
  if (!S_ISREG(now.st_mode) || now.st_size < static_cast<off_t>(SETTINGS_RECORD_SIZE)) return;
  const int fd = ::open(real_path_.c_str(), O_RDWR | O_CLOEXEC);
  if (fd < 0) return;
  ::close(fd_);
  fd_ = fd;
}

bool SetupFile::read(SettingsRecord& r) {
  if (fd_ < 0) return fail(FileError::NotOpen);
  follow_replacement();
  SettingsBytes b{};
  if (!read_at(fd_, b.data(), b.size(), 0)) return fail_errno(errno);
  r = decode_settings(b);
  return ok();
}

bool SetupFile::write(const SettingsRecord& r) {
  if (fd_ < 0) return fail(FileError::NotOpen);
  follow_replacement();

  // The new file is the record followed by the old file's tail.
  struct stat st {};
  if (::fstat(fd_, &st) != 0) return fail_errno(errno);
  const auto size = static_cast<std::size_t>(st.st_size);
  std::vector<std::uint8_t> bytes(std::max(size, SETTINGS_RECORD_SIZE));
  if (size > SETTINGS_RECORD_SIZE &&
      !read_at(fd_, bytes.data() + SETTINGS_RECORD_SIZE, size - SETTINGS_RECORD_SIZE, SETTINGS_RECORD_SIZE))
    return fail_errno(errno);
  const SettingsBytes record = encode_settings(r);
  std::copy(record.begin(), record.end(), bytes.begin());

  // A file the user made read-only stays as it is, although its folder would let us replace it.
  const int probe = ::open(real_path_.c_str(), O_WRONLY | O_CLOEXEC);
  if (probe < 0) return fail_errno(errno);
  ::close(probe);

  const std::filesystem::path dir = real_path_.parent_path();
  std::filesystem::path tmp;
  const int fd = create_temp_beside(real_path_, 0600, tmp);
  if (fd < 0) return fail_errno(errno);
  // The same owner (where we may set it) and permissions as the file it replaces.
  static_cast<void>(::fchown(fd, st.st_uid, st.st_gid) == 0);
  if (::fchmod(fd, st.st_mode & 07777) != 0 || !write_fully(fd, bytes.data(), bytes.size()) ||
      ::fsync(fd) != 0 || ::rename(tmp.c_str(), real_path_.c_str()) != 0) {
    const int err = errno;
    ::close(fd);
    ::unlink(tmp.c_str());
    return fail_errno(err);
  }
  sync_folder(dir);
  ::close(fd_);
  fd_ = fd;  // the renamed file is SETUP.FIL now
  return ok();
}

bool SetupFile::write_if_unchanged(const SettingsRecord& as_read, const SettingsRecord& r,
                                   SettingsRecord& now) {
  if (fd_ < 0) return fail(FileError::NotOpen);
  // The folder, not the file: a rewrite replaces the file, so a lock on it would be a lock on
  // the old one.
  const std::filesystem::path dir = real_path_.parent_path();
  const int lock = ::open(dir.empty() ? "." : dir.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
  if (lock < 0) return fail_errno(errno);
  while (::flock(lock, LOCK_EX) != 0 && errno == EINTR) {
  }
  bool done = read(now);
  if (done && encode_settings(now) != encode_settings(as_read)) done = fail(FileError::ChangedElsewhere);
  if (done) done = write(r);
  ::close(lock);
  return done;
}

bool SetupFile::create(const std::filesystem::path& path, const SettingsRecord& r, std::string& error_text) {
  const int fd = ::open(path.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0644);
  if (fd < 0) {
    error_text = path.string() + ": " + std::strerror(errno);
    return false;
  }
  const SettingsBytes b = encode_settings(r);
  const bool written = write_fully(fd, b.data(), b.size()) && ::fsync(fd) == 0;
  const int saved = errno;
  ::close(fd);
  if (!written) {
    std::error_code ec;
    std::filesystem::remove(path, ec);
    error_text = path.string() + ": " + std::strerror(saved);
    return false;
  }
  return true;
}

}  // namespace rostella
