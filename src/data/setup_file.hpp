// SETUP.FIL: one 342-byte settings record at fixed offsets (texts CP437 blank-padded, numbers
// little-endian), read and rewritten in place. Opening never creates the file; a file of any
// other size is refused and left untouched.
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
  bool open(const std::filesystem::path& path);
  void close();
  bool is_open() const { return fd_ >= 0; }
  const std::filesystem::path& path() const { return path_; }

  // Reads the one record from the start of the file.
  bool read(SettingsRecord& r);
  // Rewrites the one record in place and flushes it to the disk.
  bool write(const SettingsRecord& r);

  // Writes a new SETUP.FIL holding r; fails (and writes nothing) when the file exists.
  static bool create(const std::filesystem::path& path, const SettingsRecord& r, std::string& error_text);

  int error_code() const { return static_cast<int>(error_); }
  FileError error() const { return error_; }
  const std::string& error_text() const { return error_text_; }

 private:
  bool fail(FileError e, std::string text = {});
  bool ok();

  int fd_ = -1;
  std::filesystem::path path_;
  FileError error_ = FileError::None;
  std::string error_text_;
};

}  // namespace rostella
