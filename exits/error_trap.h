// The error trap: every run-time failure ends here, is logged to REPORT.ERR, explained
// on both screens and ends the visit through the normal exit.
#pragma once

#include <functional>
#include <string>

#include "core/door_state.h"

namespace korvane {

// The explanation written for an error number (empty for numbers without one).
std::string explanation_for(int error_number);

// Reports the failure and ends the visit. A failure inside the trap itself ends the
// process at once with the trap-failed status.
[[noreturn]] void error_trap(DoorState& door, int error_number);

// Runs body with the trap armed: a DoorError, or a fault of the door's own logic
// (out of memory, index out of range, ...), abandons body and enters the trap.
[[noreturn]] void run_with_error_trap(DoorState& door, const std::function<void()>& body);

}  // namespace korvane
