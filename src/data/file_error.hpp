// Error codes and texts of the data files. Every operation of IndexedFile and SetupFile leaves
// one: code 0 (FileError::None) is success, anything else comes with a text meant for the user.
#pragma once

#include <string>

namespace rostella {

enum class FileError : int {
  None = 0,
  FileNotFound = 2,       // the file does not exist
  AccessDenied = 5,       // the file exists but cannot be read or written
  NotOurFile = 10,        // the file is not one of the program's data files of this kind
  NotOpen = 11,           // the operation needs an open file
  NewerVersion = 12,      // the file is of a format version newer than this program knows
  EndOfFile = 33,         // next past the last record / previous before the first
  RecordNotFound = 35,    // get by key or by number found nothing
  NoCurrentRecord = 36,   // put or delete without a record read before
  DuplicateKey = 40,      // add or put would duplicate a unique key
  ChangedElsewhere = 41,  // put or delete refused: the stored record is no longer the one read
  DeletedElsewhere = 42,  // put or delete refused: the record read has been deleted since
  Storage = 90,           // the storage engine failed (disk full, I/O error, corrupt file ...)
};

// The standard text of an error code ("File Not Found" ...); "" for None.
std::string file_error_text(FileError e);

// A failed system call's error: AccessDenied for a refused permission or a read-only file
// system, Storage for the rest.
FileError file_error_of_errno(int err);
// Its text, with the system's reason: "File System Error (No space left on device)".
std::string file_error_text_of_errno(int err);

}  // namespace rostella
