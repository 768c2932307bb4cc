// Sequential text files: the merge and export files written for other programs, the import file
// read from them.
//
// TextFileWriter writes a new file beside its target (".NAME.<unique>" in the target's folder)
// and puts it in the target's place only when commit() has flushed it whole to the disk: until
// then, and whatever fails (a full disk, a write error, a kill), the file it replaces stays as
// it was. A writer given up without commit() removes its unfinished file. The lines are UTF-8,
// each ended by CR LF; write_line() takes the program's own code page 437 text.
//
// TextFileReader reads a file line by line: a line ends with LF or CR LF (the CR is not part of
// it), the last line needs no line end, and a line is as long as it is (nothing cut). next_line()
// gives a line in code page 437: read as UTF-8 when it is valid UTF-8, a character the code page
// lacks turned into its nearest letter or else "?"; read byte for byte as code page 437 when it
// is not (a file from an older system). A UTF-8 byte order mark that starts the file is dropped.
// With end_at_ctrl_z, a Ctrl-Z byte ends the file there.
//
// Both report failures as values: an operation returns false and error()/error_text() say why,
// with the system's own reason ("File System Error (No space left on device)", "Access Denied
// (Permission denied)"). The end of the file is FileError::EndOfFile, never an error text.
#pragma once

#include <cstddef>
#include <filesystem>
#include <string>
#include <string_view>
#include <vector>

#include "data/file_error.hpp"

namespace rostella {

class TextFileWriter {
 public:
  TextFileWriter() = default;
  ~TextFileWriter();
  TextFileWriter(const TextFileWriter&) = delete;
  TextFileWriter& operator=(const TextFileWriter&) = delete;

  // Starts a new file that will replace target (or become it, when there is none). Fails, and
  // starts nothing, when the folder cannot take a new file or the target is a file that may not
  // be written (made read-only by the user, a folder).
  [[nodiscard]] bool create(const std::filesystem::path& target);
  // Appends one line of code page 437 text, written as UTF-8, and its CR LF.
  [[nodiscard]] bool write_line(std::string_view cp437);
  // Appends one line that is UTF-8 already, and its CR LF.
  [[nodiscard]] bool write_utf8_line(std::string_view utf8);
  // Flushes the file to the disk and renames it over the target. After a failure the target is
  // as it was and nothing is left beside it.
  [[nodiscard]] bool commit();
  // Gives the file up: it is removed and the target stays as it was.
  void abandon();

  bool is_open() const { return fd_ >= 0; }
  FileError error() const { return error_; }
  const std::string& error_text() const { return error_text_; }

 private:
  bool flush();
  bool fail(FileError e, std::string text = {});
  bool fail_errno(int err);

  int fd_ = -1;
  std::filesystem::path target_;  // the file itself when the target is a symbolic link
  std::filesystem::path temp_;
  std::string buffer_;
  FileError error_ = FileError::None;
  std::string error_text_;
};

class TextFileReader {
 public:
  TextFileReader() = default;
  ~TextFileReader();
  TextFileReader(const TextFileReader&) = delete;
  TextFileReader& operator=(const TextFileReader&) = delete;

  // Opens an existing file for reading; FileNotFound when there is none.
  [[nodiscard]] bool open(const std::filesystem::path& path, bool end_at_ctrl_z = false);
  void close();
  bool is_open() const { return fd_ >= 0; }

  // The next line in code page 437 (see above). False at the end of the file (error() is
  // EndOfFile) or on a read error (error_text() says why).
  [[nodiscard]] bool next_line(std::string& cp437);
  // The next line's bytes as they stand in the file, without the line end.
  [[nodiscard]] bool next_raw_line(std::string& bytes);

  FileError error() const { return error_; }
  const std::string& error_text() const { return error_text_; }

 private:
  bool fill();
  bool fail(FileError e, std::string text = {});

  int fd_ = -1;
  bool end_at_ctrl_z_ = false;
  bool at_end_ = false;  // nothing more comes from the file
  bool past_first_line_ = false;
  std::vector<char> buffer_;
  std::size_t start_ = 0, end_ = 0;  // the unread bytes of buffer_
  std::string raw_;                  // next_line()'s bytes, kept for their capacity
  FileError error_ = FileError::None;
  std::string error_text_;
};

// A line of a text file in code page 437, as TextFileReader::next_line() gives it.
std::string text_line_to_cp437(std::string_view bytes);
void text_line_to_cp437(std::string_view bytes, std::string& out);

}  // namespace rostella
