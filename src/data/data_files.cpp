// Opening and creating the four data files of a folder.
#include "data/data_files.hpp"

#include <fcntl.h>
#include <malloc.h>
#include <unistd.h>

#include <array>
#include <cerrno>
#include <cstring>
#include <string>
#include <vector>

#include "data/file_identity.hpp"
#include "data/file_io.hpp"

namespace rostella {
namespace {

struct FileNames {
  const char* short_name;
  const char* file;
};
constexpr std::array<FileNames, 4> data_files = {{
    {"NAMES", "NAMES.FIL"},
    {"CATS", "CATS.FIL"},
    {"DATES", "DATES.FIL"},
    {"SETUP", "SETUP.FIL"},
}};

template <class F>
OpenDataResult result_of(const FileNames& names, const F& file) {
  OpenDataResult r;
  r.ok = false;
  r.file = names.short_name;
  r.file_name = names.file;
  r.error_code = file.error_code();
  r.error_text = file.error_text();
  return r;
}

OpenDataResult result_of(const FileNames& names, FileError e) {
  OpenDataResult r;
  r.ok = false;
  r.file = names.short_name;
  r.file_name = names.file;
  r.error_code = static_cast<int>(e);
  r.error_text = file_error_text(e);
  return r;
}

}  // namespace

void DataFiles::release_memory() {
  names_file.release_memory();
  cats_file.release_memory();
  dates_file.release_memory();
  // The pages were single blocks of the heap: freed, they go back to the system only once the
  // heap is trimmed.
  malloc_trim(0);
}

OpenDataResult open_data_files_to_read(DataFiles& files, const std::filesystem::path& dir,
                                       const FilesToRead& reads) {
  files.data_dir = dir;
  const auto open_or_check = [&](auto& file, bool read, const FileNames& names) {
    const std::filesystem::path path = dir / names.file;
    if (read) return file.open(path, OpenMode::ReadOnly) ? OpenDataResult{} : result_of(names, file);
    const FileError e = check_file_identity(path, false);
    return e == FileError::None ? OpenDataResult{} : result_of(names, e);
  };
  if (OpenDataResult r = open_or_check(files.names_file, reads.names, data_files[0]); !r.ok) return r;
  if (OpenDataResult r = open_or_check(files.cats_file, reads.cats, data_files[1]); !r.ok) return r;
  if (OpenDataResult r = open_or_check(files.dates_file, reads.dates, data_files[2]); !r.ok) return r;
  if (!files.setup_file.open(dir / data_files[3].file)) return result_of(data_files[3], files.setup_file);
  if (reads.settings && !files.setup_file.read(files.set)) return result_of(data_files[3], files.setup_file);
  return {};
}

OpenDataResult open_data_files(DataFiles& files, const std::filesystem::path& dir) {
  files.data_dir = dir;
  if (!files.names_file.open(dir / data_files[0].file)) return result_of(data_files[0], files.names_file);
  if (!files.cats_file.open(dir / data_files[1].file)) return result_of(data_files[1], files.cats_file);
  if (!files.dates_file.open(dir / data_files[2].file)) return result_of(data_files[2], files.dates_file);
  if (!files.setup_file.open(dir / data_files[3].file)) return result_of(data_files[3], files.setup_file);
  if (!files.setup_file.read(files.set)) return result_of(data_files[3], files.setup_file);
  // A program killed while it rewrote the settings (or wrote a merge or export file) left its
  // hidden new file beside them; nobody else will ever remove it.
  remove_leftover_temps(dir, {"SETUP.FIL", "MERGE.FIL", "EXPORT.FIL"});
  return {};
}

namespace {

// The names of those of the four files that dir holds, "NAMES.FIL, CATS.FIL", or "".
std::string files_present(const std::filesystem::path& dir) {
  std::string existing;
  std::error_code ec;
  for (const auto& f : data_files) {
    if (std::filesystem::symlink_status(dir / f.file, ec).type() != std::filesystem::file_type::not_found)
      existing += (existing.empty() ? "" : ", ") + std::string(f.file);
  }
  return existing;
}

std::string already_there(const std::string& existing, const std::filesystem::path& dir) {
  return existing + " already exist" + (existing.find(',') == std::string::npos ? "s" : "") + " in " +
         dir.string();
}

std::string errno_text(const std::filesystem::path& p) {
  return p.string() + ": " + std::strerror(errno);
}

// The bytes of from, as a new file to (never over an existing one), on the disk when it returns.
bool copy_new_file(const std::filesystem::path& from, const std::filesystem::path& to,
                   std::string& error_text) {
  const int in = ::open(from.c_str(), O_RDONLY | O_CLOEXEC);
  if (in < 0) {
    error_text = errno_text(from);
    return false;
  }
  std::string bytes;
  char buf[4096];
  ssize_t n;
  while ((n = ::read(in, buf, sizeof buf)) > 0) bytes.append(buf, static_cast<std::size_t>(n));
  const bool read_ok = n == 0;
  if (!read_ok) error_text = errno_text(from);
  ::close(in);
  if (!read_ok) return false;
  const int out = ::open(to.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0644);
  if (out < 0) {
    error_text = errno_text(to);
    return false;
  }
  const bool good = write_fully(out, bytes.data(), bytes.size()) && ::fsync(out) == 0;
  if (!good) error_text = errno_text(to);
  ::close(out);
  if (!good) {
    std::error_code ec;
    std::filesystem::remove(to, ec);
  }
  return good;
}

}  // namespace

namespace {

// Makes the four files in dir, in order, by make(index, path); refuses, writing nothing, a dir
// that holds any of them, and removes the ones it made when one fails.
template <class Make>
bool make_four_files(const std::filesystem::path& dir, std::string& error_text, Make make) {
  if (const std::string existing = files_present(dir); !existing.empty()) {
    error_text = already_there(existing, dir);
    return false;
  }
  std::error_code ec;
  for (std::size_t i = 0; i < data_files.size(); ++i) {
    if (!make(i, dir / data_files[i].file)) {
      for (std::size_t j = 0; j < i; ++j) std::filesystem::remove(dir / data_files[j].file, ec);
      return false;
    }
  }
  return true;
}

}  // namespace

bool backup_data_files(DataFiles& files, const std::filesystem::path& dir, std::string& error_text) {
  std::error_code ec;
  std::filesystem::create_directories(dir, ec);
  if (ec) {
    error_text = dir.string() + ": " + ec.message();
    return false;
  }
  auto backup = [&](auto& file, const std::filesystem::path& to) {
    if (file.backup_to(to)) return true;
    error_text = file.error_message();
    return false;
  };
  return make_four_files(dir, error_text, [&](std::size_t i, const std::filesystem::path& to) {
    switch (i) {
      case 0:
        return backup(files.names_file, to);
      case 1:
        return backup(files.cats_file, to);
      case 2:
        return backup(files.dates_file, to);
      default:
        return copy_new_file(files.data_dir / data_files[3].file, to, error_text);
    }
  });
}

bool create_data_files(const std::filesystem::path& dir, std::string& error_text,
                       const SettingsRecord& settings) {
  return make_four_files(dir, error_text, [&](std::size_t i, const std::filesystem::path& to) {
    switch (i) {
      case 0:
        return NamesFile::create(to, error_text);
      case 1:
        return CatsFile::create(to, error_text);
      case 2:
        return DatesFile::create(to, error_text);
      default:
        return SetupFile::create(to, settings, error_text);
    }
  });
}

}  // namespace rostella
