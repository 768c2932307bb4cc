#include "platform/serial_port.hpp"

#include <fcntl.h>
#include <gtest/gtest.h>
#include <sys/fsuid.h>
#include <sys/stat.h>
#include <termios.h>
#include <unistd.h>

#include <array>
#include <chrono>
#include <fstream>
#include <memory>
#include <thread>

#include "support/modem_sim.hpp"
#include "support/temp_dir.hpp"

namespace rostella {
namespace {

using testing::ModemSim;
using testing::TempDir;

TEST(ComDevicePath, OwnDeviceInTheDataFolderElseTheSystemPort) {
  TempDir dir;
  EXPECT_EQ(com_device_path(dir.path(), 1), "/dev/ttyS0");
  EXPECT_EQ(com_device_path(dir.path(), 4), "/dev/ttyS3");
  std::filesystem::create_symlink("/dev/ttyUSB0", dir / "COM2");  // dangling here: still ours
  EXPECT_EQ(com_device_path(dir.path(), 2), dir / "COM2");
  EXPECT_EQ(com_device_path(dir.path(), 3), "/dev/ttyS2");
  EXPECT_TRUE(com_device_path(dir.path(), 0).empty());
  EXPECT_TRUE(com_device_path(dir.path(), 5).empty());
}

class SerialModuleTest : public ::testing::Test {
 protected:
  void SetUp() override { sim.link_as(dir / "COM1"); }
  TempDir dir;
  ModemSim sim;
  std::array<unsigned char, 30> buffer{};
};

TEST_F(SerialModuleTest, EverySpeedOfTheTableReachesTheLine) {
  SerialModule m(dir.path());
  ASSERT_TRUE(m.SETCOM(2400, 0, 1, 8, 1, 0).ok());
  ASSERT_TRUE(m.ARMCOM(0, buffer).ok());  // a pty has no modem lines: that is no failure
  EXPECT_EQ(m.line_speed(0), 2400);
  EXPECT_EQ(m.receive_timeout_ms(0), 1000);
  // A SETCOM on an armed port takes effect at once.
  for (int speed :
       {50, 75, 110, 150, 300, 600, 1200, 1800, 2000, 2400, 3600, 4800, 7200, 9600, 19200, 38400}) {
    ASSERT_TRUE(m.SETCOM(speed, 0, 1, 8, 1, 0).ok()) << speed;
    EXPECT_EQ(m.line_speed(0), speed);
  }
  for (int speed : {0, 1234, 57600, 115200}) {
    const SerialStatus st = m.SETCOM(speed, 0, 1, 8, 1, 0);
    EXPECT_EQ(st.code, SerialError::BadSpeed);
    EXPECT_EQ(st.text, "Speed " + std::to_string(speed) + " not supported");
  }
  EXPECT_EQ(m.line_speed(0), 38400);  // a refused speed leaves the line as it was
}

TEST_F(SerialModuleTest, RefusedPortsAndDevicesSayWhy) {
  SerialModule m(dir.path());
  EXPECT_EQ(m.SETCOM(2400, 0, 1, 8, 1, 4).text, "COM5: no such port");
  EXPECT_EQ(m.ARMCOM(4, buffer).text, "COM5: no such port");
  EXPECT_EQ(m.SETCOM(2400, 0, 1, 9, 1, 0).code, SerialError::BadFraming);
  EXPECT_EQ(m.SETCOM(2400, 3, 1, 8, 1, 0).code, SerialError::BadFraming);

  std::filesystem::create_symlink(dir / "nothing-here", dir / "COM2");
  EXPECT_EQ(m.ARMCOM(1, buffer).text, "COM2: no such device");

  std::ofstream(dir / "COM3") << "a plain file";
  const SerialStatus not_tty = m.ARMCOM(2, buffer);
  EXPECT_EQ(not_tty.code, SerialError::NotATerminal);
  EXPECT_EQ(not_tty.text, "COM3: not a serial port");

  ASSERT_TRUE(m.ARMCOM(0, buffer).ok());
  SerialModule other(dir.path());
  const SerialStatus busy = other.ARMCOM(0, buffer);
  EXPECT_EQ(busy.code, SerialError::Busy);
  EXPECT_EQ(busy.text, "COM1: port is busy");
  EXPECT_FALSE(m.armed(1));
  EXPECT_FALSE(m.armed(2));
  EXPECT_FALSE(other.armed(0));
}

// A device the user may not open. Root may open anything, so as root this thread checks files
// as nobody for the while (setfsuid drops root's file capabilities too); otherwise the device is
// made unreadable for its owner.
TEST_F(SerialModuleTest, ADeviceWeMayNotOpenSaysPermissionDenied) {
  std::filesystem::permissions(dir.path(),
                               std::filesystem::perms::owner_all | std::filesystem::perms::others_exec);
  const bool root = ::getuid() == 0;
  if (root) {
    ::setfsgid(65534);
    ::setfsuid(65534);
  } else {
    ASSERT_EQ(::chmod(sim.device().c_str(), 0), 0);
  }
  SerialModule m(dir.path());
  const std::filesystem::path device = com_device_path(dir.path(), 1);
  const SerialStatus st = m.ARMCOM(0, buffer);
  if (root) {
    ::setfsuid(0);
    ::setfsgid(0);
  }
  EXPECT_EQ(device, dir / "COM1");  // the link was seen: the refusal is the device's
  EXPECT_EQ(st.code, SerialError::PermissionDenied);
  EXPECT_EQ(st.text, "Permission denied");
}

TEST_F(SerialModuleTest, SendLineStopsAfterTheMarkerAndSendBlockAfterTheCount) {
  SerialModule m(dir.path());
  ASSERT_TRUE(m.SETCOM(2400, 0, 1, 8, 1, 0).ok());
  ASSERT_TRUE(m.ARMCOM(0, buffer).ok());
  m.USECOM(0);
  ASSERT_TRUE(m.SENDLINE("ATE0 V1 X1\rATD", "\r").ok());
  ASSERT_TRUE(m.SENDBLOCK("+++ and more", 3).ok());
  ASSERT_TRUE(m.SENDBLOCK("ignored", 0).ok());
  ASSERT_TRUE(m.SENDLINE("ATH0", "\r").ok());  // no marker in the text: all of it
  ASSERT_TRUE(sim.wait_for_bytes(18));
  EXPECT_EQ(sim.received(), "ATE0 V1 X1\r+++ATH0");
  m.DISARMCOM(0);
  EXPECT_TRUE(sim.wait_for_hangup());
  EXPECT_FALSE(m.armed(0));
  EXPECT_EQ(m.SENDLINE("AT\r", "\r").code, SerialError::NotArmed);
}

TEST_F(SerialModuleTest, ALineThatTakesNoBytesTimesOut) {
  // Output stopped on the device (as a modem that holds the line) persists for the next opener.
  {
    const int fd = ::open(sim.device().c_str(), O_RDWR | O_NOCTTY);
    ASSERT_GE(fd, 0);
    ::tcflow(fd, TCOOFF);
    ::close(fd);
  }
  SerialModule m(dir.path(), 100);
  ASSERT_TRUE(m.SETCOM(9600, 0, 1, 8, 1, 0).ok());
  ASSERT_TRUE(m.ARMCOM(0, buffer).ok());
  m.USECOM(0);
  const SerialStatus st = m.SENDLINE("ATE0 V1 X1\r", "\r");
  EXPECT_EQ(st.code, SerialError::NotResponding);
  EXPECT_EQ(st.text, "Modem not responding");
}

TEST_F(SerialModuleTest, ReceivesAnswersIntoTheRingUpToTheMarker) {
  SerialModule m(dir.path());
  ASSERT_TRUE(m.SETCOM(2400, 0, 1, 8, 1, 0).ok());
  ASSERT_TRUE(m.ARMCOM(0, buffer).ok());
  m.USECOM(0);
  ASSERT_TRUE(m.SENDLINE("ATE0\r", "\r").ok());
  std::string line;
  EXPECT_EQ(m.RECVLINE(line, "\r"), 5u);
  EXPECT_EQ(line, "ATE0\r");  // the echo of the command, before echo went off
  EXPECT_EQ(m.RECVLINE(line, "\r"), 1u);
  EXPECT_EQ(m.RECVLINE(line, "\r"), 4u);
  EXPECT_EQ(line, "\nOK\r");
  EXPECT_EQ(m.BUFFERSTATUS().status, 0);

  // Nothing more comes: the receive time-out ends the read and is flagged once.
  ASSERT_TRUE(m.SETCOM(2400, 0, 1, 8, 0, 0).ok());
  EXPECT_EQ(m.RECVLINE(line, "\r"), 1u);  // the "\n" after OK
  EXPECT_EQ(m.RECVLINE(line, "\r"), 0u);
  const auto st = m.BUFFERSTATUS();
  EXPECT_EQ(st.status, SerialModule::kStatusTimeout);
  EXPECT_EQ(st.waiting, 0u);
  EXPECT_EQ(m.BUFFERSTATUS().status, 0);
}

// A modem that goes away while the port is armed (a USB modem pulled out; here the far side of
// the pty closes) hangs the line up: a read then ends as a time-out instead of spinning on a
// line that always looks readable, and a send says the modem is not responding.
TEST(SerialModuleGone, ALineThatHangsUpEndsReadsAndSends) {
  TempDir dir;
  auto sim = std::make_unique<ModemSim>();
  sim->link_as(dir / "COM1");
  std::array<unsigned char, 30> buffer{};
  SerialModule m(dir.path(), 100);
  ASSERT_TRUE(m.SETCOM(2400, 0, 1, 8, 1, 0).ok());
  ASSERT_TRUE(m.ARMCOM(0, buffer).ok());
  m.USECOM(0);
  sim.reset();
  std::string line;
  EXPECT_EQ(m.RECVLINE(line, "\r"), 0u);
  EXPECT_EQ(m.BUFFERSTATUS().status, SerialModule::kStatusTimeout);
  EXPECT_EQ(m.SENDLINE("AT\r", "\r").text, "Modem not responding");
  m.DISARMCOM(0);
  EXPECT_FALSE(m.armed(0));
}

TEST_F(SerialModuleTest, AFullRingDropsAndFlagsUntilCleared) {
  std::array<unsigned char, 8> small{};
  SerialModule m(dir.path());
  ASSERT_TRUE(m.SETCOM(2400, 0, 1, 8, 1, 0).ok());
  ASSERT_TRUE(m.ARMCOM(0, small).ok());
  m.USECOM(0);
  ASSERT_TRUE(m.SENDLINE("AT E1 V1 X1 L2\r", "\r").ok());  // echoed: 15 bytes, then OK
  ASSERT_TRUE(sim.wait_until([](const auto& ev) { return !ev.empty(); }));
  SerialModule::BufferState st;
  const auto until = std::chrono::steady_clock::now() + std::chrono::seconds(5);
  do {
    std::this_thread::sleep_for(std::chrono::milliseconds(5));
    st = m.BUFFERSTATUS();
  } while (!(st.status & SerialModule::kStatusOverflow) && std::chrono::steady_clock::now() < until);
  EXPECT_EQ(st.waiting, 8u);
  EXPECT_EQ(st.status, SerialModule::kStatusOverflow);
  EXPECT_EQ(st.flags, SerialModule::kBufferNotEmpty | SerialModule::kBufferLostByte);
  std::string line;
  EXPECT_EQ(m.RECVLINE(line, "\r", 8), 8u);
  EXPECT_EQ(line, "AT E1 V1");  // the first bytes survive; the rest found the ring full

  m.CLEARCOM(0);
  st = m.BUFFERSTATUS();
  EXPECT_EQ(st.waiting, 0u);
  EXPECT_EQ(st.flags, 0);
  EXPECT_EQ(st.status, 0);
}

}  // namespace
}  // namespace rostella
