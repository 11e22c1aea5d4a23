// Line speeds without a termios constant (14400, say), set through the driver directly.
#pragma once

namespace korvane {

// Sets input and output speed of an open terminal device to any rate; false (errno set)
// when the driver refuses it.
bool set_any_line_speed(int descriptor, long bits_per_second);

}  // namespace korvane
