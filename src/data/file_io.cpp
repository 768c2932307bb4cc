/*
 * Writes data in full, syncs folders, and creates and clears away hidden temporary files.
 * create_temp_beside puts the process id and a counter in the name and locks the file;
 * remove_leftover_temps reads the id back and tries the same lock, so the name format and the lock
 * must change in both together.
 */
#include "data/file_io.hpp"

#include <fcntl.h>
#include <signal.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

#include <atomic>
#include <cerrno>
#include <charconv>
#include <string>

namespace rostella {

bool write_fully(int fd, const void* data, std::size_t n) {
  const auto* p = static_cast<const char*>(data);
  std::size_t done = 0;
  while (done < n) {
    const ssize_t w = ::write(fd, p + done, n - done);
    // A zero return sets no errno, so one is supplied for callers that report it.
    if (w == 0) {
      errno = EIO;
      return false;
    }
    if (w < 0) {
      if (errno == EINTR) continue;
      return false;
    }
    done += static_cast<std::size_t>(w);
  }
  return true;
}

void sync_folder(const std::filesystem::path& dir) {
  const int fd = ::open(dir.empty() ? "." : dir.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
  if (fd < 0) return;
  ::fsync(fd);
  ::close(fd);
}

int create_temp_beside(const std::filesystem::path& target, mode_t mode, std::filesystem::path& temp) {
  static std::atomic<unsigned> counter{0};
  const std::string stem = "." + target.filename().string() + "." + std::to_string(::getpid()) + ".";
  for (int tries = 0;; ++tries) {
    temp = target.parent_path() / (stem + std::to_string(counter++));
    const int fd = ::open(temp.c_str(), O_RDWR | O_CREAT | O_EXCL | O_CLOEXEC, mode);
    if (fd >= 0) {
      ::flock(fd, LOCK_EX);  // new and ours alone: taken at once
      return fd;
    }
    // Only a name already taken is worth another number; after 102 taken names in a row it gives
    // up.
    if (errno != EEXIST || tries > 100) {
      temp.clear();
      return -1;
    }
  }
}

namespace {

// The process id in ".NAME.<pid>.<n>", or 0 when the name is not of that form for NAME.
pid_t temp_owner(std::string_view file, std::string_view name) {
  const std::string stem = "." + std::string(name) + ".";
  if (!file.starts_with(stem)) return 0;
  file.remove_prefix(stem.size());
  // For ".SETUP.FIL.123.7" the rest is "123.7". Both numbers must be read to their last character,
  // so "12x.7" gives 0.
  const auto dot = file.find('.');
  if (dot == std::string_view::npos || dot == 0 || dot + 1 == file.size()) return 0;
  long pid = 0;
  const auto [end, ec] = std::from_chars(file.data(), file.data() + dot, pid);
  // An id of 0 or below would make kill() address process groups instead of one process.
  if (ec != std::errc() || end != file.data() + dot || pid <= 0) return 0;
  unsigned n = 0;
  const auto [end2, ec2] = std::from_chars(file.data() + dot + 1, file.data() + file.size(), n);
  if (ec2 != std::errc() || end2 != file.data() + file.size()) return 0;
  return static_cast<pid_t>(pid);
}

}  // namespace

void remove_leftover_temps(const std::filesystem::path& dir, std::initializer_list<std::string_view> names) {
  std::error_code ec;
  for (const auto& entry : std::filesystem::directory_iterator(dir, ec)) {
    const std::string file = entry.path().filename().string();
    pid_t owner = 0;
    for (std::string_view name : names)
      if ((owner = temp_owner(file, name)) != 0) break;
    if (owner == 0 || owner == ::getpid()) continue;
    // Signal 0 sends nothing and only tests for the process; EPERM means it exists under another
    // user.
    if (::kill(owner, 0) == 0 || errno == EPERM) continue;  // its program still runs
    // O_NONBLOCK keeps a FIFO of that name from hanging the open, and O_NOFOLLOW refuses a
    // symbolic link.
    const int fd = ::open(entry.path().c_str(), O_RDONLY | O_NOFOLLOW | O_NONBLOCK | O_CLOEXEC);
    if (fd < 0) continue;
    struct stat st {};
    if (::fstat(fd, &st) == 0 && S_ISREG(st.st_mode) && ::flock(fd, LOCK_EX | LOCK_NB) == 0)
      ::unlink(entry.path().c_str());
    ::close(fd);
  }
}

}  // namespace rostella
