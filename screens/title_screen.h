// The title screen that opens every visit.
#pragma once

#include "core/door_state.h"

namespace korvane {

// Draws the sample board, logo, credit, tag lines and operator box; waits for Enter.
void show_title_screen(DoorState& door);

}  // namespace korvane
