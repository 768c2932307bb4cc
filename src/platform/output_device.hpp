// Output devices for printed outputs, written byte for byte: a file (created, or appended to
// with "+name"), the system spooler for PRN and LPT1..LPT3 (CUPS, a raw job), a serial port
// for COM1..COM4 (switched to raw mode for the job, its previous mode restored at the end), and
// a PDF file for a name ending in ".pdf" and an ordinary PDF job for the default printer for
// PDF (the bytes drawn as pages by the device the options give for it). Opening follows the device-name rules
// below; a device that cannot take the job falls back to the default printer only where a spooler has one,
// and says so; when nothing can take the job, the open fails with the reason and nothing has been written
// anywhere.
#pragma once

#include <filesystem>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace rostella {

// The outcome of a write or of finishing a job: ok, or the error (errno when there is one)
// and a text for the user.
struct DeviceResult {
  bool ok = true;
  int error = 0;
  std::string text;
  std::size_t written = 0;  // a failed write: the bytes that did go out before the error
  static DeviceResult success() { return {}; }
  static DeviceResult failure(int err, std::string why, std::size_t written = 0) {
    return {false, err, std::move(why), written};
  }
};

// One open job on a device. Writes go through unchanged. finish() ends the job (a file is
// closed, a spooled job handed to the spooler, a serial port drained and given back its mode);
// a failed finish() may be called again (the job is kept). A job destroyed without finish() is
// abandoned: a spooled job is never submitted, a port gets its mode back.
class OutputDevice {
 public:
  virtual ~OutputDevice() = default;
  virtual DeviceResult write(std::string_view bytes) = 0;
  virtual DeviceResult finish() = 0;
  // Where the bytes go, for messages: "LPT1", "the default printer", "/home/a/LABELS.PRN".
  const std::string& where() const { return where_; }

 protected:
  explicit OutputDevice(std::string where) : where_(std::move(where)) {}

 private:
  std::string where_;
};

// The system spooler, CUPS, reached through its library (no text of its commands is read, so
// a translated locale changes nothing). The scheduler is the user's (CUPS_SERVER, client.conf),
// looked up afresh for each question, as each run of lp would; the default destination is the
// user's too (LPDEST, PRINTER, lpoptions, the scheduler's default).
class Spooler {
 public:
  // The document format of a job passed to the printer byte for byte.
  static constexpr std::string_view kRawFormat = "application/vnd.cups-raw";
  // The document format of a PDF, for the scheduler to print as any PDF it is given.
  static constexpr std::string_view kPdfFormat = "application/pdf";

  // Whether a scheduler answers.
  bool present() const;
  // The name of the default destination; nothing when there is none (or no scheduler).
  std::optional<std::string> default_destination() const;
  // Whether the scheduler has a destination (printer or class) of this name.
  bool destination_exists(const std::string& name) const;
  // Hands the file open at fd (read from its start) to the scheduler as one job of the given
  // document format for dest; an empty dest means the default destination. A refused job
  // (no such destination, not accepting jobs, scheduler gone) fails with the scheduler's text.
  DeviceResult submit(int fd, const std::string& dest, std::string_view format = kRawFormat) const;
};

// What a SET_DEVICE text names.
struct DeviceName {
  enum class Kind { File, Append, Printer, Serial, PdfFile, PdfPrinter };
  Kind kind = Kind::File;
  std::string text;  // as given, without trailing blanks (and without "+" for Append)
  int port = 0;      // Printer: 0 for PRN, n for LPTn; Serial: n for COMn
};
// "+name" appends to the file name (leading blanks after "+" dropped); PRN and LPT1..LPT3 are
// the spooler, COM1..COM4 the serial ports (case and a trailing ":" ignored, as on the PC); a
// name ending in ".pdf", in any case, is a PDF file, and PDF a PDF for the default printer;
// anything else is a file. A blank name is a file without a name (which cannot be opened).
DeviceName parse_device_name(std::string_view set_device);
// A name as the device words (PRN, LPTn, COMn, and the console CON, which is none) are read:
// without trailing blanks, upper case, without one trailing ":".
std::string device_word(std::string_view set_device);

struct DeviceOptions {
  // Relative file names are taken in this folder.
  std::filesystem::path data_dir;
  // Files the program has open (the data files): a device name that names one of them is
  // refused, never emptied.
  std::vector<std::filesystem::path> protected_files;
  // The device of serial port n (1..4).
  std::function<std::filesystem::path(int)> serial_path;
  // Where a spooled job is kept until it is handed to the spooler (default: TMPDIR or /tmp).
  std::filesystem::path spool_dir;
  Spooler spooler;
  // Turns a device into one that prints the output's bytes as PDF pages on it (the PDF devices
  // are wrapped in it); none: PDF devices cannot be opened.
  std::function<std::unique_ptr<OutputDevice>(std::unique_ptr<OutputDevice>)> pdf;
};

struct OpenedDevice {
  std::unique_ptr<OutputDevice> device;  // null: nothing could take the job (see error)
  std::string notice;                    // set when the job went elsewhere than named
  std::string error;                     // why nothing could take the job
};

OpenedDevice open_output_device(std::string_view set_device, const DeviceOptions& options);

}  // namespace rostella
