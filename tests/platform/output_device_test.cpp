// The device rules: files created and appended to, the spooler through a private CUPS scheduler
// (real lp, real queues whose device is a file), serial ports (a pseudo-terminal), devices that
// cannot be opened, and write errors.
#include "platform/output_device.hpp"

#include <fcntl.h>
#include <gtest/gtest.h>
#include <pty.h>
#include <termios.h>
#include <unistd.h>

#include <fstream>
#include <string>
#include <vector>

#include "platform/serial_port.hpp"
#include "support/cups_scheduler.hpp"
#include "support/file_bytes.hpp"
#include "support/temp_dir.hpp"

namespace rostella {
namespace {

using testing::CupsScheduler;
using testing::file_bytes;
using testing::TempDir;

std::string every_byte() {
  std::string s;
  for (int i = 0; i < 256; ++i) s.push_back(static_cast<char>(i));
  return s;
}

DeviceOptions options_in(const TempDir& dir) {
  DeviceOptions o;
  o.data_dir = dir.path();
  o.protected_files = {dir / "NAMES.FIL", dir / "NAMES.FIL-wal"};
  o.serial_path = [d = dir.path()](int n) { return com_device_path(d, n); };
  return o;
}

// Devices that nothing can take, each with the reason it is refused.
struct Refusal {
  std::string device;
  std::string error;
};
void expect_refused(const std::vector<Refusal>& cases, const DeviceOptions& o) {
  for (const Refusal& c : cases) {
    const OpenedDevice d = open_output_device(c.device, o);
    EXPECT_FALSE(d.device) << c.device;
    EXPECT_EQ(d.error, c.error);
  }
}

void print(std::string_view device, const DeviceOptions& o, std::string_view bytes) {
  OpenedDevice d = open_output_device(device, o);
  ASSERT_TRUE(d.device) << d.error;
  ASSERT_TRUE(d.device->write(bytes).ok);
  ASSERT_TRUE(d.device->finish().ok);
}

TEST(DeviceName, Rules) {
  using K = DeviceName::Kind;
  struct Case {
    const char* set_device;
    K kind;
    const char* text;
    int port;
  } cases[] = {
      {"LABELS.PRN          ", K::File, "LABELS.PRN", 0},
      {"+ LABELS.PRN", K::Append, "LABELS.PRN", 0},
      {"+out.txt", K::Append, "out.txt", 0},
      {"PRN", K::Printer, "PRN", 0},
      {"lpt2", K::Printer, "lpt2", 2},
      {"LPT1:", K::Printer, "LPT1:", 1},
      {"LPT4", K::File, "LPT4", 0},
      {"COM3", K::Serial, "COM3", 3},
      {"com1:", K::Serial, "com1:", 1},
      {"COM5", K::File, "COM5", 0},
      {"labels.pdf", K::PdfFile, "labels.pdf", 0},
      {"OUT.Pdf", K::PdfFile, "OUT.Pdf", 0},
      {".PDF", K::File, ".PDF", 0},
      {"+LABELS.PDF", K::Append, "LABELS.PDF", 0},  // refused when opened
      {"PDF", K::PdfPrinter, "PDF", 0},
      {"pdf:", K::PdfPrinter, "pdf:", 0},
      {"PDFS", K::File, "PDFS", 0},
      {"", K::File, "", 0},
  };
  for (const Case& c : cases) {
    const DeviceName d = parse_device_name(c.set_device);
    EXPECT_EQ(d.kind, c.kind) << c.set_device;
    EXPECT_EQ(d.text, c.text) << c.set_device;
    EXPECT_EQ(d.port, c.port) << c.set_device;
  }
}

TEST(OutputDevice, FilesAreCreatedEmptiedAndAppendedTo) {
  TempDir dir;
  const DeviceOptions o = options_in(dir);
  print("OUT.PRN", o, every_byte());
  EXPECT_EQ(file_bytes(dir / "OUT.PRN"), every_byte());
  print("OUT.PRN", o, "second");
  EXPECT_EQ(file_bytes(dir / "OUT.PRN"), "second");  // an existing file is emptied
  print("+ OUT.PRN", o, "\r\nthird");
  print("+OUT.PRN", o, "\ffourth");
  EXPECT_EQ(file_bytes(dir / "OUT.PRN"), "second\r\nthird\ffourth");
  print("+NEW.PRN", o, "x");  // appending creates a missing file
  EXPECT_EQ(file_bytes(dir / "NEW.PRN"), "x");
  const std::string absolute = (dir / "ABS.PRN").string();
  print(absolute, o, "abs");
  EXPECT_EQ(file_bytes(absolute), "abs");
}

TEST(OutputDevice, NothingCanTakeTheJobWithoutASpoolerDefault) {
  CupsScheduler cups;  // a scheduler with no queue at all, so no default printer
  TempDir dir;
  const DeviceOptions o = options_in(dir);
  { std::ofstream(dir / "NAMES.FIL") << "data"; }
  std::filesystem::create_symlink("NAMES.FIL", dir / "LINK.PRN");
  std::filesystem::create_hard_link(dir / "NAMES.FIL", dir / "HARD.PRN");
  std::filesystem::create_symlink("NAMES.FIL-wal", dir / "WAL.PRN");  // dangling: no journal yet
  expect_refused(
      {
          {"NAMES.FIL", "NAMES.FIL is a file of the program's own"},
          {"+NAMES.FIL", "NAMES.FIL is a file of the program's own"},
          {"./NAMES.FIL", "./NAMES.FIL is a file of the program's own"},
          {"names.fil", "names.fil is a file of the program's own"},
          {"LINK.PRN", "LINK.PRN is a file of the program's own"},
          {"HARD.PRN", "HARD.PRN is a file of the program's own"},
          {"NAMES.FIL-wal", "NAMES.FIL-wal is a file of the program's own"},
          {"WAL.PRN", "WAL.PRN is a file of the program's own"},
          {"nofolder/OUT.PRN", "nofolder/OUT.PRN: No such file or directory"},
          {"PRN", "PRN not available and there is no default printer"},
          {"LPT2", "LPT2 not available and there is no default printer"},
          {"", "No device name for printed outputs"},
      },
      o);
  EXPECT_EQ(file_bytes(dir / "NAMES.FIL"), "data");  // never emptied
  EXPECT_FALSE(std::filesystem::exists(dir / "NAMES.FIL-wal"));
  EXPECT_FALSE(std::filesystem::exists(dir / "names.fil"));
}

// COMn in the data folder is a serial port only when it leads to a character device: a link to
// a file is refused with the reason, whatever the spooler has, and the file is left as it was.
TEST(OutputDevice, AComLinkMustLeadToACharacterDevice) {
  CupsScheduler cups;
  cups.add_queue("office", /*make_default=*/true);
  TempDir dir;
  const DeviceOptions o = options_in(dir);
  { std::ofstream(dir / "NAMES.FIL") << "names data"; }
  { std::ofstream(dir / "OTHER.TXT") << "other data"; }
  std::filesystem::create_symlink("NAMES.FIL", dir / "COM1");
  std::filesystem::create_symlink(dir / "OTHER.TXT", dir / "COM2");
  std::filesystem::create_symlink("/dev/null", dir / "COM3");
  expect_refused(
      {
          {"COM1", "COM1 leads to NAMES.FIL, a file of the program's own"},
          {"com2:", "COM2 is not a serial port (" + (dir / "COM2").string() + ")"},
      },
      o);
  EXPECT_EQ(file_bytes(dir / "NAMES.FIL"), "names data");
  EXPECT_EQ(file_bytes(dir / "OTHER.TXT"), "other data");
  print("COM3", o, "to a character device");  // /dev/null is one
}

// Under a translated locale, where the spooler's programs say "systemvoreingestelltes Ziel:
// office", the default printer and the printers by name are found all the same.
TEST(OutputDevice, PrintersGoThroughTheSpooler) {
  CupsScheduler cups;
  const auto q = cups.add_queue("office", /*make_default=*/true);
  const auto lpt2 = cups.add_queue("LPT2");
  TempDir dir;
  const DeviceOptions o = options_in(dir);
  for (const char* var : {"LANG", "LC_ALL", "LC_MESSAGES"}) ::setenv(var, "de_DE.UTF-8", 1);
  ::setenv("LANGUAGE", "de", 1);

  print("PRN", o, every_byte());
  EXPECT_EQ(CupsScheduler::received(q, every_byte()), every_byte());

  // LPT2 has a destination of its own name; LPT1 has none and goes to the default, saying so.
  print("LPT2", o, "to lpt2\r\n");
  EXPECT_EQ(CupsScheduler::received(lpt2, "to lpt2\r\n"), "to lpt2\r\n");
  OpenedDevice d = open_output_device("LPT1", o);
  ASSERT_TRUE(d.device);
  EXPECT_EQ(d.notice, "LPT1 not available: printed on the default printer");
  EXPECT_EQ(d.device->where(), "the default printer");
  ASSERT_TRUE(d.device->write("via default").ok);
  ASSERT_TRUE(d.device->finish().ok);
  EXPECT_EQ(CupsScheduler::received(q, "via default"), "via default");

  // A file that cannot be created falls back to the default printer as well.
  d = open_output_device("nofolder/OUT.PRN", o);
  ASSERT_TRUE(d.device);
  EXPECT_EQ(d.notice, "nofolder/OUT.PRN not available: printed on the default printer");
  d.device.reset();  // abandoned: nothing is submitted

  // The program's own file is never written: the notice says so, not just "not available".
  { std::ofstream(dir / "NAMES.FIL") << "data"; }
  d = open_output_device("NAMES.FIL", o);
  ASSERT_TRUE(d.device);
  EXPECT_EQ(d.notice, "NAMES.FIL is a file of the program's own: printed on the default printer");
  d.device.reset();
  EXPECT_EQ(file_bytes(dir / "NAMES.FIL"), "data");

  // A job abandoned before its end never reaches the printer.
  {
    OpenedDevice half = open_output_device("PRN", o);
    ASSERT_TRUE(half.device);
    ASSERT_TRUE(half.device->write("half a job").ok);
  }
  CupsScheduler::wait_idle();
  EXPECT_EQ(file_bytes(q), "via default");  // each job replaces the file: no job since
  EXPECT_EQ(file_bytes(lpt2), "to lpt2\r\n");
  for (const char* var : {"LANG", "LC_ALL", "LC_MESSAGES", "LANGUAGE"}) ::unsetenv(var);
}

TEST(OutputDevice, ARefusedJobCanBeHandedOverAgain) {
  CupsScheduler cups;
  const auto q = cups.add_queue("office", true);
  TempDir dir;
  OpenedDevice d = open_output_device("PRN", options_in(dir));
  ASSERT_TRUE(d.device);
  ASSERT_TRUE(d.device->write("kept").ok);
  CupsScheduler::admin("cupsreject", {"office"});
  const DeviceResult refused = d.device->finish();
  EXPECT_FALSE(refused.ok);
  EXPECT_NE(refused.text.find("not accepting"), std::string::npos) << refused.text;
  CupsScheduler::admin("cupsaccept", {"office"});
  EXPECT_TRUE(d.device->finish().ok);
  EXPECT_EQ(CupsScheduler::received(q, "kept"), "kept");
}

TEST(OutputDevice, SerialPortsAreRawForTheJobAndGetTheirModeBack) {
  int master = -1, slave = -1;
  char name[128];
  ASSERT_EQ(::openpty(&master, &slave, name, nullptr, nullptr), 0);
  termios before{};
  ASSERT_EQ(::tcgetattr(slave, &before), 0);
  ASSERT_TRUE(before.c_oflag & OPOST);  // a cooked line would turn LF into CR LF

  TempDir dir;
  DeviceOptions o = options_in(dir);
  std::string asked;
  o.serial_path = [&](int n) {
    asked = "COM" + std::to_string(n);
    return std::filesystem::path(name);
  };
  OpenedDevice d = open_output_device("COM2", o);
  ASSERT_TRUE(d.device) << d.error;
  EXPECT_EQ(asked, "COM2");
  const std::string bytes = "A\nB\r\x1b\x0f\xff";
  ASSERT_TRUE(d.device->write(bytes).ok);
  std::string got;
  char buf[64];
  while (got.size() < bytes.size()) {
    const ssize_t n = ::read(master, buf, sizeof buf);
    ASSERT_GT(n, 0);
    got.append(buf, static_cast<std::size_t>(n));
  }
  EXPECT_EQ(got, bytes);
  ASSERT_TRUE(d.device->finish().ok);
  termios after{};
  ASSERT_EQ(::tcgetattr(slave, &after), 0);
  EXPECT_EQ(after.c_oflag, before.c_oflag);
  EXPECT_EQ(after.c_lflag, before.c_lflag);
  ::close(slave);
  ::close(master);
}

TEST(OutputDevice, WriteErrorsAreReported) {
  TempDir dir;
  OpenedDevice d = open_output_device("/dev/full", options_in(dir));
  ASSERT_TRUE(d.device);
  const DeviceResult r = d.device->write("x");
  EXPECT_FALSE(r.ok);
  EXPECT_EQ(r.error, ENOSPC);
  EXPECT_EQ(r.text, "No space left on device");
}

}  // namespace
}  // namespace rostella
