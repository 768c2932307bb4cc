/*
 * Turns error codes and errno values into the texts the user sees. A failed system call is first
 * sorted into one of two codes, and its text is that code's text with the system's reason in
 * brackets, so both routes share one table.
 */
#include "data/file_error.hpp"

#include <cerrno>
#include <cstring>

namespace rostella {

std::string file_error_text(FileError e) {
  switch (e) {
    case FileError::None:
      return "";
    case FileError::FileNotFound:
      return "File Not Found";
    case FileError::AccessDenied:
      return "Access Denied";
    case FileError::NotOurFile:
      return "Not a ROSTELLA Data File";
    case FileError::NotOpen:
      return "File Not Open";
    case FileError::NewerVersion:
      // Reads on from a name: OpenDataResult::message() puts the short name and a blank before it.
      return "was written by a newer version of ROSTELLA";
    case FileError::EndOfFile:
      return "Record Not Available";
    case FileError::RecordNotFound:
      return "Record Not Found";
    case FileError::NoCurrentRecord:
      return "No Record Read";
    case FileError::DuplicateKey:
      return "Creates Duplicate Key";
    case FileError::ChangedElsewhere:
      return "Record changed elsewhere";
    case FileError::DeletedElsewhere:
      return "Record deleted elsewhere";
    case FileError::Storage:
      return "File System Error";
  }
  // Reached only by a value that is none of the enumerators, such as one cast from an int.
  return "Unknown Error";
}

FileError file_error_of_errno(int err) {
  return (err == EACCES || err == EPERM || err == EROFS) ? FileError::AccessDenied : FileError::Storage;
}

std::string file_error_text_of_errno(int err) {
  return file_error_text(file_error_of_errno(err)) + " (" + std::strerror(err) + ")";
}

}  // namespace rostella
