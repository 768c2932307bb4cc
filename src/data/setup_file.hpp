// SETUP.FIL: the settings record, 342 bytes at fixed offsets (texts CP437 blank-padded, numbers
// little-endian) at the start of the file. Bytes after the record belong to no one here: they are
// kept as they are by every rewrite. Opening never creates the file; a file shorter than one
// record is refused and left untouched.
//
// A rewrite is whole or nothing: the new file (record and the old tail) is written beside the old
// one, flushed, and renamed over it, so a full disk, a read-only file or folder, or a crash leaves
// the old file exactly as it was. A file replaced so by another program on the same folder is
// followed: the next read sees what that program wrote.
#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <filesystem>
#include <string>

#include "data/file_error.hpp"
#include "data/records.hpp"

namespace rostella {

inline constexpr std::size_t SETTINGS_RECORD_SIZE = 342;
using SettingsBytes = std::array<std::uint8_t, SETTINGS_RECORD_SIZE>;

SettingsBytes encode_settings(const SettingsRecord& r);
SettingsRecord decode_settings(const SettingsBytes& b);

// The settings a new installation starts with (documented in docs/settings.md).
SettingsRecord default_settings();

class SetupFile {
 public:
  SetupFile() = default;
  ~SetupFile();
  SetupFile(const SetupFile&) = delete;
  SetupFile& operator=(const SetupFile&) = delete;
  SetupFile(SetupFile&& other) noexcept;
  SetupFile& operator=(SetupFile&& other) noexcept;

  // Opens an existing SETUP.FIL for reading and writing; never creates it.
  [[nodiscard]] bool open(const std::filesystem::path& path);
  void close();
  bool is_open() const { return fd_ >= 0; }
  const std::filesystem::path& path() const { return path_; }

  // Reads the record from the start of the file.
  [[nodiscard]] bool read(SettingsRecord& r);
  // Rewrites the record at its offsets, keeping every byte after it, and flushes it to the disk.
  // On failure the file is unchanged and error_text() says why ("File System Error (No space
  // left on device)").
  [[nodiscard]] bool write(const SettingsRecord& r);
  // The same rewrite, only while the stored record is still `as_read`: else nothing is written,
  // `now` holds the stored record and the error is ChangedElsewhere ("Record changed
  // elsewhere"). The check and the rewrite hold a lock on the folder, so that of two programs
  // saving over the same record only the first gets through.
  [[nodiscard]] bool write_if_unchanged(const SettingsRecord& as_read, const SettingsRecord& r,
                                        SettingsRecord& now);

  // Writes a new SETUP.FIL holding r; fails (and writes nothing) when the file exists.
  [[nodiscard]] static bool create(const std::filesystem::path& path, const SettingsRecord& r,
                                   std::string& error_text);

  int error_code() const { return static_cast<int>(error_); }
  FileError error() const { return error_; }
  const std::string& error_text() const { return error_text_; }
  // The error as the stop dialog shows it, with the file's short name ("SETUP File System Error (...)").
  std::string error_message() const { return "SETUP " + error_text_; }

 private:
  bool fail(FileError e, std::string text = {});
  bool fail_errno(int err);
  void follow_replacement();
  bool ok();

  int fd_ = -1;
  std::filesystem::path path_;       // as given to open()
  std::filesystem::path real_path_;  // the file itself when path_ is a symbolic link
  FileError error_ = FileError::None;
  std::string error_text_;
};

}  // namespace rostella
