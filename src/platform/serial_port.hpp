// Serial ports on termios: which device a port name means (COM1..COM4), one open serial line in
// raw mode (SerialLine), and the serial module the dialler drives (SerialModule): four ports with
// line settings, a receive ring in the caller's buffer, polled sending with a time-out.
//
// Unlike the UART routines this module replaces, every routine that can fail says why: a port
// outside COM1..COM4, a speed outside the divisor table, a device that is missing, not ours to
// open, busy, not a terminal, or a line that stops taking bytes ("Modem not responding").
#pragma once

#include <cstddef>
#include <cstdint>
#include <filesystem>
#include <optional>
#include <span>
#include <string>
#include <string_view>

namespace rostella {

inline constexpr int kSerialPorts = 4;  // COM1..COM4, numbered 0..3 by the module

// The device of COMn (n = 1..4): the file or link named "COMn" in data_dir when there is one
// (a link to /dev/ttyUSB0, say), else /dev/ttyS(n-1). n outside 1..4 gives an empty path.
std::filesystem::path com_device_path(const std::filesystem::path& data_dir, int n);

enum class SerialError {
  None = 0,
  NoSuchPort,        // port number outside COM1..COM4
  BadSpeed,          // a speed the divisor table does not hold
  BadFraming,        // data bits other than 7 or 8, stop bits above 2, parity above 2
  NoSuchDevice,      // the device does not exist (or has gone away)
  PermissionDenied,  // the device exists but may not be opened
  Busy,              // another program holds the device
  NotATerminal,      // the device is not a serial line
  NotArmed,          // the port is not open
  NotResponding,     // sending made no progress within the send time-out
  Io,                // any other system error; the text is the system's
};

// The outcome of a serial operation: ok(), or a code and a text for the message line (at most 25
// characters for the errors the module itself words).
struct SerialStatus {
  SerialError code = SerialError::None;
  std::string text;
  bool ok() const { return code == SerialError::None; }
};

// Line framing as the module's callers number it.
struct LineSettings {
  int speed = 0;      // bits per second; 0 keeps the device's speed
  int parity = 0;     // 0 none, 1 even, 2 odd
  int stop_bits = 1;  // 1 or 2
  int data_bits = 8;  // 7 or 8
};

// Whether speed is one of the divisor table's (50 .. 38400).
bool serial_speed_supported(int speed);

// One serial device held open for reading and writing in raw mode (no echo, no line editing,
// no flow control, modem status ignored), opened non-blocking and exclusively (a second open by
// this or another program is refused as busy). Closing drops DTR and RTS (HUPCL) and discards
// output that write_all could not send.
// A pseudo-terminal has no modem lines: raising or dropping them is then quietly skipped.
class SerialLine {
 public:
  // Opens the device; `name` (COM1, say) words the errors: "COM2: no such device".
  static SerialLine open(const std::filesystem::path& device, std::string_view name, SerialStatus& status);

  SerialLine() = default;
  ~SerialLine();
  SerialLine(SerialLine&& o) noexcept;
  SerialLine& operator=(SerialLine&& o) noexcept;
  SerialLine(const SerialLine&) = delete;
  SerialLine& operator=(const SerialLine&) = delete;

  bool is_open() const { return fd_ >= 0; }
  void close();

  SerialStatus configure(const LineSettings& settings);
  // Raises (true) or drops (false) DTR and RTS.
  void set_modem_lines(bool raised);
  // The speed the device runs at, read back from the system (-1 when unknown).
  int speed() const;
  // Whether DTR and RTS are both up; nothing when the device has no modem lines.
  std::optional<bool> modem_lines_raised() const;
  // Discards what was received and not yet read.
  void flush_input();

  // Writes every byte and waits until the device has sent them. Fails with NotResponding when
  // no byte goes out for stall_ms (the time-out restarts whenever the line makes progress, so a
  // long line at 50 bits per second is not cut short).
  SerialStatus write_all(std::string_view bytes, int stall_ms);
  // Reads what has arrived, up to out.size() bytes, without waiting. 0: nothing waiting.
  std::size_t read_some(std::span<unsigned char> out);
  // Waits up to timeout_ms for a byte to read; true when one is waiting.
  bool wait_readable(int timeout_ms);

  // Receive errors the driver has counted since open (real serial ports only; a line without
  // counters reports none).
  struct ErrorCounts {
    std::uint32_t overrun = 0, parity = 0, framing = 0, lost = 0;
  };
  ErrorCounts error_counts() const;

 private:
  explicit SerialLine(int fd, std::string name) : fd_(fd), name_(std::move(name)) {}
  int fd_ = -1;
  std::string name_;
};

// The serial module: the dialler's view of four ports.
//
//   SETCOM     line settings and receive time-out of a port (kept for the run; applied when armed)
//   ARMCOM     opens the port's device, raises DTR and RTS, and receives into a ring laid over the
//              caller's buffer (which must outlive the armed port)
//   CLEARCOM   empties the ring (and what the system holds unread) and clears its flags
//   USECOM     makes a port the current one for the send and receive routines
//   SENDBLOCK, SENDLINE    polled sending on the current port
//   RECVLINE   receiving on the current port, up to an end marker, with the receive time-out
//   BUFFERSTATUS    status flags and bytes waiting in the ring; clears the status flags
//   DISARMCOM  drops DTR and RTS (a modem hangs up) and closes the device
//
// Received bytes move from the system into the ring whenever a receive routine or BUFFERSTATUS
// runs; a byte that finds the ring full is dropped and flagged, as the receive interrupt of a
// UART would drop it.
class SerialModule {
 public:
  // Buffer flags.
  static constexpr std::uint8_t kBufferNotEmpty = 0x01;
  static constexpr std::uint8_t kBufferLostByte = 0x02;
  // Status flags.
  static constexpr std::uint8_t kStatusTimeout = 0x01;
  static constexpr std::uint8_t kStatusOverrun = 0x02;
  static constexpr std::uint8_t kStatusParity = 0x04;
  static constexpr std::uint8_t kStatusFraming = 0x08;
  static constexpr std::uint8_t kStatusOverflow = 0x10;

  // COMn devices are looked up in the folder device_folder names when a port is armed (it is
  // referred to, not copied: the App's data folder, which is known once the files are open).
  // send_stall_ms: how long a send may make no progress before it gives up with "Modem not
  // responding".
  explicit SerialModule(const std::filesystem::path& device_folder, int send_stall_ms = 2000);
  ~SerialModule();
  SerialModule(const SerialModule&) = delete;
  SerialModule& operator=(const SerialModule&) = delete;

  SerialStatus SETCOM(int speed, int parity, int stop_bits, int data_bits, int timeout_seconds, int port);
  SerialStatus ARMCOM(int port, std::span<unsigned char> buffer);
  void CLEARCOM(int port);
  void USECOM(int port);
  // Sends the first count bytes of buffer (all of it when count is larger).
  SerialStatus SENDBLOCK(std::string_view buffer, std::size_t count);
  // Sends text up to and including the first occurrence of end_marker, or the whole text.
  SerialStatus SENDLINE(std::string_view text, std::string_view end_marker);
  void DISARMCOM(int port);

  // Reads from the ring into line until the last bytes read equal end_marker (kept in line), or
  // until no byte comes within the receive time-out (then the time-out status flag is set) or
  // max bytes were read. Returns the number of bytes read.
  std::size_t RECVLINE(std::string& line, std::string_view end_marker, std::size_t max = 255);

  struct BufferState {
    std::uint8_t status = 0;  // the status flags, cleared by the call
    std::uint8_t flags = 0;   // the buffer flags
    std::size_t waiting = 0;  // bytes in the ring
  };
  BufferState BUFFERSTATUS();

  void set_send_timeout_ms(int ms) { send_stall_ms_ = ms; }

  // For tests and the message line.
  bool armed(int port) const;
  int current_port() const { return current_; }
  int receive_timeout_ms(int port) const;
  std::optional<LineSettings> line_settings(int port) const;
  // The speed the armed port's device runs at, read back from the system (-1: not armed).
  int line_speed(int port) const;

 private:
  struct Port {
    std::optional<LineSettings> settings;  // from the last SETCOM that took
    int timeout_ms = 1000;                 // about the 18 timer ticks of a UART module
    SerialLine line;
    std::span<unsigned char> ring;
    std::size_t read = 0, write = 0;
    std::uint8_t flags = 0, status = 0;
    SerialLine::ErrorCounts seen;  // error counts already turned into status flags
  };
  static std::string port_name(int port);
  Port* port_at(int port);
  const Port* port_at(int port) const;
  SerialStatus send(std::string_view bytes);
  void pump(Port& p);  // moves what the system holds into the ring
  // Empties the ring and clears its flags; the driver's error counts so far count as seen.
  static void empty_ring(Port& p);
  bool ring_empty(const Port& p) const { return !(p.flags & kBufferNotEmpty); }
  std::size_t ring_count(const Port& p) const;
  std::optional<unsigned char> ring_take(Port& p);

  const std::filesystem::path& device_folder_;
  int send_stall_ms_;
  Port ports_[kSerialPorts];
  int current_ = 0;
};

}  // namespace rostella
