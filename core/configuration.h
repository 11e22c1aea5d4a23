// The ten-line configuration file.
#pragma once

#include "core/door_state.h"

namespace korvane {

// Reads the file named by the command tail into the configuration fields and sets the
// shots left today to the daily allowance.
void read_configuration(DoorState& door);

}  // namespace korvane
