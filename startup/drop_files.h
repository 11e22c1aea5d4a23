// The six drop-file readers, each translating its format into the drop lines.
#pragma once

#include "startup/door_state.h"

namespace korvane {

// Reads the drop file chosen by the configuration's drop-file type from the drop-file
// directory into the drop lines.
void read_drop_file(DoorState& door);

}  // namespace korvane
