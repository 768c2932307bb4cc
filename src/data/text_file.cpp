#include "data/text_file.hpp"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <utility>

#include "data/file_io.hpp"
#include "platform/cp437.hpp"

namespace rostella {
namespace {

constexpr std::size_t kBufferSize = 64 * 1024;
constexpr char kCtrlZ = 0x1A;

}  // namespace

std::string text_line_to_cp437(std::string_view bytes) {
  std::string out;
  text_line_to_cp437(bytes, out);
  return out;
}

void text_line_to_cp437(std::string_view bytes, std::string& out) {
  out.clear();
  // Plain ASCII, most lines, is the same bytes in both.
  if (std::all_of(bytes.begin(), bytes.end(), [](char c) { return c >= 0x20 && c < 0x7F; })) {
    out.assign(bytes);
    return;
  }
  if (!is_valid_utf8(bytes)) {
    out.assign(bytes);  // an older system's file: one byte is one code page 437 character
    return;
  }
  std::size_t pos = 0;
  while (pos < bytes.size()) {
    const auto b = static_cast<unsigned char>(bytes[pos]);
    if (b >= 0x20 && b < 0x7F) {  // plain ASCII needs no look-up
      out.push_back(static_cast<char>(b));
      ++pos;
      continue;
    }
    const auto c = decode_utf8(bytes, pos);
    const auto mapped = c ? cp437_nearest(*c) : std::nullopt;
    out.push_back(mapped ? static_cast<char>(*mapped) : '?');
  }
}

// --- writer ---

TextFileWriter::~TextFileWriter() {
  abandon();
}

bool TextFileWriter::fail(FileError e, std::string text) {
  error_ = e;
  error_text_ = text.empty() ? file_error_text(e) : std::move(text);
  return false;
}

bool TextFileWriter::fail_errno(int err) {
  return fail(file_error_of_errno(err), file_error_text_of_errno(err));
}

bool TextFileWriter::create(const std::filesystem::path& target) {
  abandon();
  error_ = FileError::None;
  error_text_.clear();

  // A target that is a symbolic link is replaced where it points, so the link stays.
  std::error_code ec;
  target_ = std::filesystem::is_symlink(target, ec) ? std::filesystem::weakly_canonical(target, ec) : target;
  if (ec) target_ = target;

  // An existing target must be one we may write: the user's read-only file stays as it is,
  // although its folder would let us replace it. Its permissions carry over to the new file.
  mode_t mode = 0666;  // less the umask, for a new file
  struct stat st {};
  if (::stat(target_.c_str(), &st) == 0) {
    if (S_ISDIR(st.st_mode)) return fail_errno(EISDIR);
    const int probe = ::open(target_.c_str(), O_WRONLY | O_NONBLOCK | O_CLOEXEC);
    if (probe < 0) return fail_errno(errno);
    ::close(probe);
    mode = st.st_mode & 07777;
  } else if (errno != ENOENT) {
    return fail_errno(errno);
  }

  fd_ = create_temp_beside(target_, mode, temp_);
  if (fd_ < 0) return fail_errno(errno);
  if (mode != 0666) static_cast<void>(::fchmod(fd_, mode) == 0);  // not cut by the umask
  buffer_.clear();
  buffer_.reserve(kBufferSize);
  return true;
}

bool TextFileWriter::flush() {
  if (buffer_.empty()) return true;
  if (!write_fully(fd_, buffer_.data(), buffer_.size())) {
    const int err = errno;
    abandon();
    return fail_errno(err);
  }
  buffer_.clear();
  return true;
}

bool TextFileWriter::write_utf8_line(std::string_view utf8) {
  if (fd_ < 0) return error_ != FileError::None ? false : fail(FileError::NotOpen);
  buffer_.append(utf8);
  buffer_.append("\r\n");
  return buffer_.size() < kBufferSize || flush();
}

bool TextFileWriter::write_line(std::string_view cp437) {
  if (fd_ < 0) return error_ != FileError::None ? false : fail(FileError::NotOpen);
  // Runs of plain ASCII go over whole; the other bytes one character at a time.
  std::size_t at = 0;
  while (at < cp437.size()) {
    std::size_t run = at;
    while (run < cp437.size() && static_cast<unsigned char>(cp437[run]) >= 0x20 &&
           static_cast<unsigned char>(cp437[run]) < 0x7F)
      ++run;
    buffer_.append(cp437.substr(at, run - at));
    if (run < cp437.size()) append_utf8(buffer_, cp437_to_unicode(static_cast<unsigned char>(cp437[run++])));
    at = run;
  }
  buffer_.append("\r\n");
  return buffer_.size() < kBufferSize || flush();
}

bool TextFileWriter::commit() {
  if (fd_ < 0) return error_ != FileError::None ? false : fail(FileError::NotOpen);
  if (!flush()) return false;
  if (::fsync(fd_) != 0 || ::close(std::exchange(fd_, -1)) != 0 ||
      ::rename(temp_.c_str(), target_.c_str()) != 0) {
    const int err = errno;
    abandon();
    return fail_errno(err);
  }
  temp_.clear();
  sync_folder(target_.parent_path());
  return true;
}

void TextFileWriter::abandon() {
  if (fd_ >= 0) ::close(std::exchange(fd_, -1));
  if (!temp_.empty()) ::unlink(temp_.c_str());
  temp_.clear();
  buffer_.clear();
}

// --- reader ---

TextFileReader::~TextFileReader() {
  close();
}

bool TextFileReader::fail(FileError e, std::string text) {
  error_ = e;
  error_text_ = text.empty() ? file_error_text(e) : std::move(text);
  return false;
}

bool TextFileReader::open(const std::filesystem::path& path, bool end_at_ctrl_z) {
  close();
  error_ = FileError::None;
  error_text_.clear();
  const int fd = ::open(path.c_str(), O_RDONLY | O_CLOEXEC);
  if (fd < 0) {
    if (errno == ENOENT) return fail(FileError::FileNotFound);
    const int err = errno;
    return fail(file_error_of_errno(err), file_error_text_of_errno(err));
  }
  fd_ = fd;
  end_at_ctrl_z_ = end_at_ctrl_z;
  at_end_ = false;
  past_first_line_ = false;
  buffer_.resize(kBufferSize);
  start_ = end_ = 0;
  return true;
}

void TextFileReader::close() {
  if (fd_ >= 0) ::close(std::exchange(fd_, -1));
  at_end_ = true;
  start_ = end_ = 0;
}

// Reads more of the file after the unread bytes; false when nothing more came (the end, or an
// error left in error()).
bool TextFileReader::fill() {
  if (at_end_) return false;
  if (start_ > 0) {
    std::memmove(buffer_.data(), buffer_.data() + start_, end_ - start_);
    end_ -= start_;
    start_ = 0;
  }
  if (end_ == buffer_.size()) buffer_.resize(buffer_.size() * 2);  // a line longer than the buffer
  for (;;) {
    const ssize_t n = ::read(fd_, buffer_.data() + end_, buffer_.size() - end_);
    if (n < 0 && errno == EINTR) continue;
    if (n < 0) {
      const int err = errno;
      at_end_ = true;
      fail(file_error_of_errno(err), file_error_text_of_errno(err));
      return false;
    }
    if (n == 0) {
      at_end_ = true;
      return false;
    }
    const std::size_t before = end_;
    end_ += static_cast<std::size_t>(n);
    if (end_at_ctrl_z_) {
      const auto* z = static_cast<const char*>(std::memchr(buffer_.data() + before, kCtrlZ, end_ - before));
      if (z) {
        end_ = static_cast<std::size_t>(z - buffer_.data());
        at_end_ = true;  // what follows the Ctrl-Z is not part of the file
      }
    }
    return true;
  }
}

bool TextFileReader::next_raw_line(std::string& bytes) {
  if (fd_ < 0 && error_ == FileError::None) return fail(FileError::NotOpen);
  std::size_t scanned = start_;
  for (;;) {
    const auto* lf = static_cast<const char*>(std::memchr(buffer_.data() + scanned, '\n', end_ - scanned));
    if (lf) {
      const auto at = static_cast<std::size_t>(lf - buffer_.data());
      std::size_t len = at - start_;
      if (len > 0 && buffer_[at - 1] == '\r') --len;
      bytes.assign(buffer_.data() + start_, len);
      start_ = at + 1;
      return true;
    }
    scanned = end_ - start_;  // the unread bytes move to the front of the buffer
    if (!fill()) break;
  }
  if (error_ != FileError::None) return false;
  if (start_ == end_) return fail(FileError::EndOfFile);
  bytes.assign(buffer_.data() + start_, end_ - start_);  // the last line, without a line end
  start_ = end_;
  return true;
}

bool TextFileReader::next_line(std::string& cp437) {
  const bool first = !past_first_line_;
  if (!next_raw_line(raw_)) return false;
  past_first_line_ = true;
  // Windows editors start a UTF-8 file with a byte order mark; it is no character of the text.
  constexpr std::string_view kByteOrderMark = "\xEF\xBB\xBF";
  const std::string_view line =
      first && raw_.starts_with(kByteOrderMark) ? std::string_view(raw_).substr(kByteOrderMark.size()) : raw_;
  text_line_to_cp437(line, cp437);
  return true;
}

}  // namespace rostella
