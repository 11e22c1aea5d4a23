// Kept apart from the rest of the serial code: the kernel's termios2 header clashes with
// the C library's <termios.h>.
#include "platform/linux/serial_speed_linux.h"

#include <asm/termbits.h>
#include <sys/ioctl.h>

namespace korvane {

bool set_any_line_speed(int descriptor, long bits_per_second) {
  termios2 settings{};
  if (::ioctl(descriptor, TCGETS2, &settings) != 0) return false;
  settings.c_cflag &= ~CBAUD;
  settings.c_cflag |= BOTHER;
  settings.c_cflag &= ~(CBAUD << IBSHIFT);
  settings.c_cflag |= BOTHER << IBSHIFT;
  settings.c_ispeed = static_cast<speed_t>(bits_per_second);
  settings.c_ospeed = static_cast<speed_t>(bits_per_second);
  return ::ioctl(descriptor, TCSETS2, &settings) == 0;
}

}  // namespace korvane
