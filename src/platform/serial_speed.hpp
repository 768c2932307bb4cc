// Line speeds by number on Linux (termios2 with BOTHER), for the speeds of the divisor table that
// have no Bnnn constant (2000, 3600, 7200). Kept apart because the kernel's termios2 header
// cannot be included together with the C library's <termios.h>.
#pragma once

namespace rostella::serial_detail {

// Sets input and output speed of the open terminal fd to bits_per_second. 0 or an errno value.
int set_speed_by_number(int fd, int bits_per_second);
// The output speed of the terminal fd in bits per second, or -1 when it cannot be read.
int speed_by_number(int fd);

}  // namespace rostella::serial_detail
