// Every way a visit ends the process: the files and the line closed, DTR raised or the
// modem-control register kept, the visit logged and the process ended through the
// platform. The writer and the input engine reach these through the caller's terminal
// (terminal/visit_ending.h); the exits (exits/) show their screens and end here.
#pragma once

#include "core/door_state.h"

namespace korvane {

// Closes every file and the serial channel.
void close_everything(Platform& platform);
// Reads the modem-control register and writes it back with DTR set; nothing in local
// mode.
void raise_dtr(Platform& platform, const VisitFacts& facts);
// Closes everything, raises DTR, ends the process.
[[noreturn]] void close_and_release(DoorState& door, int status);
// Closes everything, keeping the modem-control register as it was with DTR raised, and
// ends the process.
[[noreturn]] void quick_exit(DoorState& door, int status);
// Logs the visit and ends the process through the platform with the given status.
[[noreturn]] void end_visit(DoorState& door, int status);
// Ends the process through the platform before a visit began: nothing was written, the
// visit log included, and nothing is.
[[noreturn]] void end_before_visit(Platform& platform, int status);

}  // namespace korvane
