/*
 * Maps COM names to Linux tty devices, drives an open line in raw non-blocking mode and builds the
 * four module ports on top. SETCOM stores settings, ARMCOM opens and configures the device and
 * gives the port its ring, and USECOM picks the port that sending, RECVLINE and BUFFERSTATUS work
 * on. Sent bytes go straight to write_all; received ones stay with the system until pump moves
 * them into the ring, where ring_take picks them up. Nothing here locks, so calls on one module
 * must not overlap.
 */
#include "platform/serial_port.hpp"

#include <errno.h>
#include <fcntl.h>
#include <linux/serial.h>
#include <poll.h>
#include <sys/file.h>
#include <sys/ioctl.h>
#include <termios.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstring>
#include <thread>
#include <utility>

#include "platform/serial_speed.hpp"

namespace rostella {

namespace {

struct SpeedEntry {
  int speed;
  speed_t code;  // B0: no constant, set by number
};

// The divisor table of the UART module (115200 / divisor), each speed with its termios speed.
constexpr SpeedEntry kSpeeds[] = {
    {38400, B38400}, {19200, B19200}, {9600, B9600}, {7200, B0},    {4800, B4800}, {3600, B0},
    {2400, B2400},   {2000, B0},      {1800, B1800}, {1200, B1200}, {600, B600},   {300, B300},
    {150, B150},     {110, B110},     {75, B75},     {50, B50},
};

// The pointer goes into the static table and stays good for the whole run. Speed 0 is not in the
// table, so configure tests for it before looking here.
const SpeedEntry* find_speed(int speed) {
  for (const auto& e : kSpeeds)
    if (e.speed == speed) return &e;
  return nullptr;
}

// The steady clock does not jump when the system time is set, so deadlines made from it hold.
std::int64_t steady_ms() {
  using namespace std::chrono;
  return duration_cast<milliseconds>(steady_clock::now().time_since_epoch()).count();
}

SerialStatus fail(SerialError code, std::string text) {
  return {code, std::move(text)};
}

SerialStatus bad_speed(int speed) {
  return fail(SerialError::BadSpeed, "Speed " + std::to_string(speed) + " not supported");
}

// Zero stop bits passes too; configure sets CSTOPB only for 2, so 0 then means one stop bit.
bool framing_supported(const LineSettings& s) {
  return (s.data_bits == 7 || s.data_bits == 8) && s.stop_bits >= 0 && s.stop_bits <= 2 && s.parity >= 0 &&
         s.parity <= 2;
}

}  // namespace

bool serial_speed_supported(int speed) {
  return find_speed(speed) != nullptr;
}

// For n = 2 this is data_dir/COM2 when that name exists, else /dev/ttyS1.
std::filesystem::path com_device_path(const std::filesystem::path& data_dir, int n) {
  if (n < 1 || n > kSerialPorts) return {};
  const std::filesystem::path own = data_dir / ("COM" + std::to_string(n));
  std::error_code ec;
  // A link counts even when it dangles: opening it then says the device is missing.
  if (std::filesystem::exists(std::filesystem::symlink_status(own, ec))) return own;
  return "/dev/ttyS" + std::to_string(n - 1);
}

// ---- SerialLine -----------------------------------------------------------------------------

SerialLine SerialLine::open(const std::filesystem::path& device, std::string_view name,
                            SerialStatus& status) {
  // The flock is advisory and stops only programs that ask for it too. TIOCEXCL covers the others:
  // an ordinary user's later open then fails with EBUSY, the Busy case below.
  const std::string who(name);
  status = {};
  // O_NONBLOCK keeps the open from waiting for a carrier and the later reads and writes from
  // blocking; O_NOCTTY keeps the device from becoming our controlling terminal.
  const int fd = ::open(device.c_str(), O_RDWR | O_NOCTTY | O_NONBLOCK | O_CLOEXEC);
  if (fd < 0) {
    const int err = errno;
    switch (err) {
      case ENOENT:
      case ENXIO:
      case ENODEV:
        status = fail(SerialError::NoSuchDevice, who + ": no such device");
        break;
      case EACCES:
      case EPERM:
        status = fail(SerialError::PermissionDenied, "Permission denied");
        break;
      case EBUSY:
        status = fail(SerialError::Busy, who + ": port is busy");
        break;
      default:
        status = fail(SerialError::Io, std::strerror(err));
    }
    return {};
  }
  // From here the line owns the descriptor, so the error returns below close it through the
  // destructor.
  SerialLine line(fd, who);
  termios t{};
  if (::tcgetattr(fd, &t) != 0) {
    status = fail(SerialError::NotATerminal, who + ": not a serial port");
    return {};
  }
  // Keep other programs (and a second job of ours) off the line while it is in use.
  if (::flock(fd, LOCK_EX | LOCK_NB) != 0) {
    status = fail(SerialError::Busy, who + ": port is busy");
    return {};
  }
  ::ioctl(fd, TIOCEXCL);
  return line;
}

SerialLine::~SerialLine() {
  close();
}

// The source is left with -1, so its destructor closes nothing and the descriptor has one owner.
SerialLine::SerialLine(SerialLine&& o) noexcept : fd_(std::exchange(o.fd_, -1)), name_(std::move(o.name_)) {}

SerialLine& SerialLine::operator=(SerialLine&& o) noexcept {
  if (this != &o) {
    close();
    fd_ = std::exchange(o.fd_, -1);
    name_ = std::move(o.name_);
  }
  return *this;
}

// Does nothing on a line that is not open, so the destructor, a move assignment and DISARMCOM can
// all call it, in any order.
void SerialLine::close() {
  if (fd_ < 0) return;
  // What write_all could not send is given up: a line that stopped taking bytes would otherwise
  // hold the close itself for as long as the driver's closing wait (30 seconds on a serial port).
  int queued = 0;
  if (::ioctl(fd_, TIOCOUTQ, &queued) == 0 && queued > 0) ::tcflush(fd_, TCOFLUSH);
  ::ioctl(fd_, TIOCNXCL);
  ::close(fd_);
  fd_ = -1;
}

// Speed and framing are checked before the device is touched, so settings refused here leave it as
// it was. Speed 0 leaves the pointer null, and both speed steps below are then skipped.
SerialStatus SerialLine::configure(const LineSettings& s) {
  if (fd_ < 0) return fail(SerialError::NotArmed, name_ + ": port not open");
  const SpeedEntry* speed = nullptr;
  if (s.speed != 0) {
    speed = find_speed(s.speed);
    if (!speed) return bad_speed(s.speed);
  }
  if (!framing_supported(s)) return fail(SerialError::BadFraming, name_ + ": bad line settings");

  termios t{};
  if (::tcgetattr(fd_, &t) != 0) return fail(SerialError::Io, std::strerror(errno));
  ::cfmakeraw(&t);
  // cfmakeraw turns off IXON but not IXOFF or IXANY, and leaves stop bits and hardware flow
  // control as the last user set them, so these are cleared by hand before the wanted ones go in.
  t.c_iflag &= ~static_cast<tcflag_t>(IXOFF | IXANY | IGNPAR | PARMRK | INPCK);
  t.c_cflag &= ~static_cast<tcflag_t>(CSIZE | PARENB | PARODD | CSTOPB | CRTSCTS);
  // CLOCAL ignores the carrier, without which a modem not yet connected could not be talked to;
  // HUPCL drops the modem lines at the last close.
  t.c_cflag |= CLOCAL | CREAD | HUPCL | (s.data_bits == 7 ? CS7 : CS8);
  if (s.stop_bits == 2) t.c_cflag |= CSTOPB;
  if (s.parity != 0) {
    // PARENB alone means even parity, and PARODD makes it odd. Settings of 7 data bits, parity 1
    // and 1 stop bit give CS7 and PARENB, with CSTOPB clear.
    t.c_cflag |= PARENB | (s.parity == 2 ? PARODD : 0);
    t.c_iflag |= INPCK;  // the driver counts parity errors
  }
  // With both at 0 a read returns at once with whatever is there, which read_some relies on.
  t.c_cc[VMIN] = 0;
  t.c_cc[VTIME] = 0;
  if (speed && speed->code != B0) {
    ::cfsetispeed(&t, speed->code);
    ::cfsetospeed(&t, speed->code);
  }
  if (::tcsetattr(fd_, TCSANOW, &t) != 0) return fail(SerialError::Io, std::strerror(errno));
  // Speeds without a constant, such as 3600 (115200 / 32), go in last: t still holds the device's
  // former speed, and a tcsetattr after this step would put that back.
  if (speed && speed->code == B0) {
    if (serial_detail::set_speed_by_number(fd_, speed->speed) != 0) return bad_speed(s.speed);
  }
  return {};
}

void SerialLine::set_modem_lines(bool raised) {
  if (fd_ < 0) return;
  // A pseudo-terminal answers ENOTTY: it has no modem lines, and there is nothing to move.
  int bits = TIOCM_DTR | TIOCM_RTS;
  ::ioctl(fd_, raised ? TIOCMBIS : TIOCMBIC, &bits);
}

int SerialLine::speed() const {
  return fd_ >= 0 ? serial_detail::speed_by_number(fd_) : -1;
}

std::optional<bool> SerialLine::modem_lines_raised() const {
  int bits = 0;
  if (fd_ < 0 || ::ioctl(fd_, TIOCMGET, &bits) != 0) return std::nullopt;
  // Both bits must be up: DTR without RTS gives false.
  return (bits & (TIOCM_DTR | TIOCM_RTS)) == (TIOCM_DTR | TIOCM_RTS);
}

void SerialLine::flush_input() {
  if (fd_ >= 0) ::tcflush(fd_, TCIFLUSH);
}

// Works in three stages: hand the bytes to the driver, wait for its queue to drain, wait for the
// UART to empty. Each stage starts with a fresh stall_ms, and the first two restart it on
// progress, so the whole call may last far longer than stall_ms.
SerialStatus SerialLine::write_all(std::string_view bytes, int stall_ms) {
  if (fd_ < 0) return fail(SerialError::NotArmed, name_ + ": port not open");
  const SerialStatus stalled = fail(SerialError::NotResponding, "Modem not responding");
  std::int64_t deadline = steady_ms() + stall_ms;
  std::size_t done = 0;
  while (done < bytes.size()) {
    const ssize_t n = ::write(fd_, bytes.data() + done, bytes.size() - done);
    if (n > 0) {
      done += static_cast<std::size_t>(n);
      deadline = steady_ms() + stall_ms;
      continue;
    }
    if (n < 0 && errno == EINTR) continue;
    // Only a full queue (EAGAIN) is worth waiting for. Other errors, such as a device pulled out,
    // are reported as a modem that does not respond.
    if (n < 0 && errno != EAGAIN) return stalled;
    const std::int64_t left = deadline - steady_ms();
    if (left <= 0) return stalled;
    pollfd p{fd_, POLLOUT, 0};
    // A poll that times out is not yet a failure: the write is tried once more, and the check of
    // the time left ends the loop if that sends nothing.
    if (::poll(&p, 1, static_cast<int>(left)) < 0 && errno != EINTR) return stalled;
  }
  // Polled sending ends when the transmitter is empty: wait for the output queue to drain,
  // again without limit only as long as it keeps moving.
  int queued = 0;
  // No queue length equals -1, so the first pass counts as progress and sets a new deadline.
  int last = -1;
  while (::ioctl(fd_, TIOCOUTQ, &queued) == 0 && queued > 0) {
    if (queued != last) {
      last = queued;
      deadline = steady_ms() + stall_ms;
    } else if (steady_ms() >= deadline) {
      return stalled;
    }
    std::this_thread::sleep_for(std::chrono::milliseconds(2));
  }
  // The UART's own shift register, where the driver can tell.
  unsigned int lsr = 0;
  deadline = steady_ms() + stall_ms;
  // A device that does not know this request fails it, which ends the wait at once.
  while (::ioctl(fd_, TIOCSERGETLSR, &lsr) == 0 && !(lsr & TIOCSER_TEMT)) {
    if (steady_ms() >= deadline) return stalled;
    std::this_thread::sleep_for(std::chrono::milliseconds(1));
  }
  return {};
}

// 0 also stands for a hang-up or a read error; RECVLINE tells those apart by pairing this with
// wait_readable.
std::size_t SerialLine::read_some(std::span<unsigned char> out) {
  if (fd_ < 0 || out.empty()) return 0;
  for (;;) {
    const ssize_t n = ::read(fd_, out.data(), out.size());
    if (n > 0) return static_cast<std::size_t>(n);
    if (n < 0 && errno == EINTR) continue;
    return 0;
  }
}

bool SerialLine::wait_readable(int timeout_ms) {
  if (fd_ < 0) return false;
  const std::int64_t deadline = steady_ms() + std::max(timeout_ms, 0);
  for (;;) {
    pollfd p{fd_, POLLIN, 0};
    // Worked out anew on each pass, so signals that interrupt the poll do not lengthen the wait. A
    // negative time-out becomes a single look without waiting.
    const int left = static_cast<int>(std::max<std::int64_t>(deadline - steady_ms(), 0));
    const int r = ::poll(&p, 1, left);
    // A hang-up or error can wake the poll without POLLIN; that is no byte to read.
    if (r > 0) return (p.revents & POLLIN) != 0;
    if (r == 0 || errno != EINTR) return false;
  }
}

// These are running totals, not counts since the last call; pump compares them with the port's
// seen to find new errors.
SerialLine::ErrorCounts SerialLine::error_counts() const {
  ErrorCounts c;
  serial_icounter_struct ic{};
  if (fd_ >= 0 && ::ioctl(fd_, TIOCGICOUNT, &ic) == 0) {
    c.overrun = static_cast<std::uint32_t>(ic.overrun);
    c.parity = static_cast<std::uint32_t>(ic.parity);
    c.framing = static_cast<std::uint32_t>(ic.frame);
    c.lost = static_cast<std::uint32_t>(ic.buf_overrun);
  }
  return c;
}

// ---- SerialModule ---------------------------------------------------------------------------

SerialModule::SerialModule(const std::filesystem::path& device_folder, int send_stall_ms)
    : device_folder_(device_folder), send_stall_ms_(send_stall_ms) {}

SerialModule::~SerialModule() {
  for (int i = 0; i < kSerialPorts; ++i) DISARMCOM(i);
}

std::string SerialModule::port_name(int port) {
  return "COM" + std::to_string(port + 1);
}

SerialModule::Port* SerialModule::port_at(int port) {
  return port >= 0 && port < kSerialPorts ? &ports_[port] : nullptr;
}
const SerialModule::Port* SerialModule::port_at(int port) const {
  return port >= 0 && port < kSerialPorts ? &ports_[port] : nullptr;
}

// The time-out is stored before the checks, so it takes effect even when the speed or framing is
// refused. It is held to 0..59 seconds: 75 becomes 59000 ms. Speed 0 is refused here; a port armed
// without any SETCOM is what keeps the device's speed.
SerialStatus SerialModule::SETCOM(int speed, int parity, int stop_bits, int data_bits, int timeout_seconds,
                                  int port) {
  Port* p = port_at(port);
  if (!p) return fail(SerialError::NoSuchPort, port_name(port) + ": no such port");
  p->timeout_ms = std::clamp(timeout_seconds, 0, 59) * 1000;
  const LineSettings s{.speed = speed, .parity = parity, .stop_bits = stop_bits, .data_bits = data_bits};
  if (!find_speed(speed)) return bad_speed(speed);
  if (!framing_supported(s)) return fail(SerialError::BadFraming, port_name(port) + ": bad line settings");
  p->settings = s;
  if (p->line.is_open()) return p->line.configure(*p->settings);
  return {};
}

// The device is opened and set up in a local line and moved into the port only when all went well,
// so a failure closes it and leaves the port unarmed. Arming an armed port succeeds but keeps the
// ring it has; the new buffer is ignored.
SerialStatus SerialModule::ARMCOM(int port, std::span<unsigned char> buffer) {
  Port* p = port_at(port);
  if (!p) return fail(SerialError::NoSuchPort, port_name(port) + ": no such port");
  if (p->line.is_open()) return {};
  SerialStatus st;
  SerialLine line = SerialLine::open(com_device_path(device_folder_, port + 1), port_name(port), st);
  if (!st.ok()) return st;
  st = line.configure(p->settings.value_or(LineSettings{}));
  if (!st.ok()) return st;
  line.flush_input();
  line.set_modem_lines(true);
  p->line = std::move(line);
  p->ring = buffer;
  // Must follow the move of the line: the error counts to start from are read through the port's
  // own line.
  empty_ring(*p);
  return {};
}

void SerialModule::CLEARCOM(int port) {
  Port* p = port_at(port);
  if (!p || !p->line.is_open()) return;
  p->line.flush_input();
  empty_ring(*p);
}

void SerialModule::empty_ring(Port& p) {
  p.read = p.write = 0;
  p.flags = p.status = 0;
  p.seen = p.line.error_counts();
}

// A number out of range is ignored, so current_ stays a valid index and the send and receive
// routines use it unchecked.
void SerialModule::USECOM(int port) {
  if (port_at(port)) current_ = port;
}

SerialStatus SerialModule::send(std::string_view bytes) {
  Port& p = ports_[current_];
  if (!p.line.is_open()) return fail(SerialError::NotArmed, port_name(current_) + ": port not open");
  if (bytes.empty()) return {};
  return p.line.write_all(bytes, send_stall_ms_);
}

SerialStatus SerialModule::SENDBLOCK(std::string_view buffer, std::size_t count) {
  return send(buffer.substr(0, std::min(count, buffer.size())));
}

SerialStatus SerialModule::SENDLINE(std::string_view text, std::string_view end_marker) {
  if (!end_marker.empty()) {
    // With text "ATZ\rX" and marker "\r", at is 3 and the first 4 bytes are sent. A marker that is
    // not found leaves the text whole.
    const std::size_t at = text.find(end_marker);
    if (at != std::string_view::npos) text = text.substr(0, at + end_marker.size());
  }
  return send(text);
}

// The modem lines are dropped while the device is still open to take the request. Settings,
// time-out and pending status flags stay, so a later BUFFERSTATUS still reports them.
void SerialModule::DISARMCOM(int port) {
  Port* p = port_at(port);
  if (!p || !p->line.is_open()) return;
  p->line.set_modem_lines(false);
  p->line.flush_input();
  p->line.close();
  p->ring = {};
  p->read = p->write = 0;
  p->flags = 0;
}

// Equal read and write positions mean empty or full, and kBufferNotEmpty tells which. In a ring of
// 8, read 6 and write 2 give 8 - 6 + 2 = 4 bytes; read 3 and write 3 with the flag set give 8.
std::size_t SerialModule::ring_count(const Port& p) const {
  if (ring_empty(p)) return 0;
  if (p.write > p.read) return p.write - p.read;
  return p.ring.size() - p.read + p.write;
}

std::optional<unsigned char> SerialModule::ring_take(Port& p) {
  if (ring_empty(p)) return std::nullopt;
  const unsigned char b = p.ring[p.read];
  p.read = (p.read + 1) % p.ring.size();
  // The reader caught up with the writer, so the ring is empty; without clearing the flag it would
  // count as full.
  if (p.read == p.write) p.flags &= static_cast<std::uint8_t>(~kBufferNotEmpty);
  return b;
}

// Reads until the system has nothing more, even with the ring full, so bytes that do not fit are
// dropped here and flagged.
void SerialModule::pump(Port& p) {
  if (!p.line.is_open()) return;
  unsigned char chunk[256];
  for (;;) {
    const std::size_t n = p.line.read_some(chunk);
    if (n == 0) break;
    for (std::size_t i = 0; i < n; ++i) {
      // The test for a ring of size 0 comes first and also guards the modulo below from dividing
      // by zero.
      if (p.ring.empty() || (!ring_empty(p) && p.read == p.write)) {
        p.flags |= kBufferLostByte;
        p.status |= kStatusOverflow;
        continue;
      }
      p.ring[p.write] = chunk[i];
      p.write = (p.write + 1) % p.ring.size();
      p.flags |= kBufferNotEmpty;
    }
  }
  const SerialLine::ErrorCounts now = p.line.error_counts();
  // Any difference counts, not just a larger value, so a counter that wraps round is still
  // noticed. Several errors between two calls set the flag once.
  if (now.overrun != p.seen.overrun) p.status |= kStatusOverrun;
  if (now.parity != p.seen.parity) p.status |= kStatusParity;
  if (now.framing != p.seen.framing) p.status |= kStatusFraming;
  if (now.lost != p.seen.lost) {
    p.status |= kStatusOverflow;
    p.flags |= kBufferLostByte;
  }
  p.seen = now;
}

// The time-out runs anew for each byte, not for the whole line. What lies in the ring beyond the
// end marker stays there for the next call.
std::size_t SerialModule::RECVLINE(std::string& line, std::string_view end_marker, std::size_t max) {
  line.clear();
  Port& p = ports_[current_];
  if (!p.line.is_open()) return 0;
  bool woken = false;  // the last wait said a byte was there
  while (line.size() < max) {
    pump(p);
    if (const auto b = ring_take(p)) {
      woken = false;
      line.push_back(static_cast<char>(*b));
      // With an empty marker only max or the time-out ends the reading.
      if (!end_marker.empty() && line.ends_with(end_marker)) break;
      continue;
    }
    // Readable, yet nothing came: the line has hung up (the modem pulled out, the far side of a
    // pty closed), and it would go on looking readable for ever. That is a time-out too.
    if (woken || !p.line.wait_readable(p.timeout_ms)) {
      p.status |= kStatusTimeout;
      break;
    }
    woken = true;
  }
  return line.size();
}

SerialModule::BufferState SerialModule::BUFFERSTATUS() {
  Port& p = ports_[current_];
  pump(p);
  BufferState s{.status = p.status, .flags = p.flags, .waiting = ring_count(p)};
  // Only the status flags are cleared; kBufferLostByte stays up until the port is cleared,
  // disarmed or armed again.
  p.status = 0;
  return s;
}

bool SerialModule::armed(int port) const {
  const Port* p = port_at(port);
  return p && p->line.is_open();
}

int SerialModule::receive_timeout_ms(int port) const {
  const Port* p = port_at(port);
  return p ? p->timeout_ms : 0;
}

// Empty both for a port out of range and for one that no SETCOM has set.
std::optional<LineSettings> SerialModule::line_settings(int port) const {
  const Port* p = port_at(port);
  return p ? p->settings : std::nullopt;
}

int SerialModule::line_speed(int port) const {
  const Port* p = port_at(port);
  return p ? p->line.speed() : -1;
}

}  // namespace rostella
