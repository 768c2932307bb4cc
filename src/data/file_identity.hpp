// The identity of a data file: the marks written into the SQLite header of every file the
// program creates, and the checks made before SQLite opens a file, so that a foreign or damaged
// file is refused without a byte written to it.
#pragma once

#include <cstdint>
#include <filesystem>

#include "data/file_error.hpp"

namespace rostella {

inline constexpr std::uint32_t data_file_application_id = 0x524F5354;  // "ROST"
// 1: the table and its key indexes on (key, record number); 2: and the kept record count
// (sqlite_codec.hpp); 3: the key indexes on the key alone, a tenth smaller. Every version opens
// and reads alike: the older indexes serve the same seeks.
inline constexpr int data_file_schema_version = 3;

// Checks, without SQLite and without writing: the path is a regular file (else FileNotFound or
// NotOurFile), readable and (when `writable`) writable (AccessDenied), and its first 100 bytes
// are an SQLite header carrying our application id (NotOurFile: another program's database, a
// text file, an empty file). None when the file may be opened.
FileError check_file_identity(const std::filesystem::path& path, bool writable = true);

}  // namespace rostella
