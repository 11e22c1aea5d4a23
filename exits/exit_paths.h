// The ways a visit ends with a goodbye: the normal exit and the sysop return, plus the
// exit pause and the common close-and-release.
#pragma once

#include "core/door_state.h"

namespace korvane {

// Closing line on row 22, support line, the exit pause, close-and-release. The status is
// the error-trap one when the trap led here.
[[noreturn]] void normal_exit(DoorState& door);
// The same, ending with the status given.
[[noreturn]] void normal_exit(DoorState& door, int status);
// The F10 handler.
[[noreturn]] void sysop_return(DoorState& door);
// Waits for the fourth change of the time-of-day text.
void exit_pause(DoorState& door);
// Closes every file and the serial channel.
void close_everything(DoorState& door);
// Reads the modem-control register and writes it back with DTR (bit 0) set; nothing in
// local mode.
void raise_dtr(DoorState& door);
// Closes everything, raises DTR, ends the process.
[[noreturn]] void close_and_release(DoorState& door, int status);
// Logs the visit and ends the process through the platform with the given status.
[[noreturn]] void end_visit(DoorState& door, int status);

}  // namespace korvane
