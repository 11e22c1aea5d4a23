// How every visit ends the process: the files and the line closed, DTR raised, the visit
// logged and the process ended through the platform.
#pragma once

#include "core/door_state.h"

namespace korvane {

// Closes every file and the serial channel.
void close_everything(DoorState& door);
// Reads the modem-control register and writes it back with DTR (bit 0) set; nothing in
// local mode.
void raise_dtr(DoorState& door);
// Closes everything, raises DTR, ends the process.
[[noreturn]] void close_and_release(DoorState& door, int status);
// Logs the visit and ends the process through the platform with the given status.
[[noreturn]] void end_visit(DoorState& door, int status);
// Ends the process through the platform before a visit began: nothing was written, the
// visit log included, and nothing is.
[[noreturn]] void end_before_visit(DoorState& door, int status);

}  // namespace korvane
