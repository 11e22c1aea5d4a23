// The door's constant texts, the same for every visit: the line feed, escape and
// clear-screen characters, the grid's glyphs and the erase sequences of the two screens.
#pragma once

#include "core/door_state.h"

namespace korvane {

// Sets them in the door state; start-up does it first, and test fixtures do it likewise.
void set_door_constants(DoorState& door);

}  // namespace korvane
