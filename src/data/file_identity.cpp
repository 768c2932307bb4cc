/*
 * Decides whether a path may be handed to SQLite, by file type, then permission, then header
 * bytes, stopping at the first failure. Closing a descriptor drops the process's POSIX locks on
 * that file, and SQLite relies on such locks on Unix, so the check must come before this process
 * opens the file through SQLite.
 */
#include "data/file_identity.hpp"

#include <fcntl.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>

namespace rostella {
namespace {

// Reads the first 100 bytes of a file: the SQLite header, where the application id lives.
enum class HeaderCheck { Ours, Foreign, Unreadable };
HeaderCheck check_header(const std::filesystem::path& p) {
  const int fd = ::open(p.c_str(), O_RDONLY | O_CLOEXEC);
  if (fd < 0) return HeaderCheck::Unreadable;
  unsigned char h[100];
  std::size_t got = 0;
  bool read_error = false;
  while (got < sizeof h) {
    const ssize_t n = ::read(fd, h + got, sizeof h - got);
    if (n < 0 && errno == EINTR) continue;
    if (n < 0) read_error = errno != EISDIR;
    if (n <= 0) break;
    got += static_cast<std::size_t>(n);
  }
  ::close(fd);
  if (read_error) return HeaderCheck::Unreadable;
  if (got < sizeof h) return HeaderCheck::Foreign;
  // Compares 16 bytes, the literal's closing zero included, since the header string ends in one
  // too.
  if (std::memcmp(h, "SQLite format 3", 16) != 0) return HeaderCheck::Foreign;
  const std::uint32_t id =
      (std::uint32_t{h[68]} << 24) | (std::uint32_t{h[69]} << 16) | (std::uint32_t{h[70]} << 8) | h[71];
  return id == data_file_application_id ? HeaderCheck::Ours : HeaderCheck::Foreign;
}

}  // namespace

FileError check_file_identity(const std::filesystem::path& path, bool writable) {
  std::error_code ec;
  const auto st = std::filesystem::status(path, ec);
  if (st.type() == std::filesystem::file_type::not_found) return FileError::FileNotFound;
  // Must precede the open in check_header: opening a FIFO for reading would block until a writer
  // came.
  if (st.type() != std::filesystem::file_type::regular) return FileError::NotOurFile;
  if (::access(path.c_str(), writable ? R_OK | W_OK : R_OK) != 0) return FileError::AccessDenied;
  switch (check_header(path)) {
    case HeaderCheck::Ours:
      return FileError::None;
    case HeaderCheck::Foreign:
      return FileError::NotOurFile;
    case HeaderCheck::Unreadable:
      return FileError::AccessDenied;
  }
  return FileError::NotOurFile;
}

}  // namespace rostella
