// Serial line set-up for a remote caller: UART registers, rate and open description.
#pragma once

#include "core/door_state.h"

namespace korvane {

// Locates the modem registers, normalises the caller's rate, fills the colour table and
// opens the serial channel.
void set_up_serial_line(DoorState& door);

// The caller's rate (drop line 2) as one of the known rates; empty when it is none.
std::string normalised_rate(const std::string& callers_rate);

}  // namespace korvane
