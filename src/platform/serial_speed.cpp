/*
 * Reads the kernel's termios2 settings, changes the speed fields alone and writes them back, so
 * the line's other modes survive.
 */
#include "platform/serial_speed.hpp"

#include <asm/ioctls.h>
#include <asm/termbits.h>
#include <errno.h>

extern "C" int ioctl(int fd, unsigned long request, ...);

namespace rostella::serial_detail {

int set_speed_by_number(int fd, int bits_per_second) {
  struct termios2 t {};
  if (ioctl(fd, TCGETS2, &t) != 0) return errno;
  // Input speed has its own bits, IBSHIFT above the output ones; with BOTHER in both, the kernel
  // uses the numbers below.
  t.c_cflag &= ~(CBAUD | (CBAUD << IBSHIFT));
  t.c_cflag |= BOTHER | (BOTHER << IBSHIFT);
  t.c_ispeed = static_cast<speed_t>(bits_per_second);
  t.c_ospeed = static_cast<speed_t>(bits_per_second);
  if (ioctl(fd, TCSETS2, &t) != 0) return errno;
  return 0;
}

int speed_by_number(int fd) {
  struct termios2 t {};
  if (ioctl(fd, TCGETS2, &t) != 0) return -1;
  return static_cast<int>(t.c_ospeed);
}

}  // namespace rostella::serial_detail
