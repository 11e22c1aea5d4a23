// The game flow of a visit: main screen, find or place the fleet, a ruined fleet, the
// daily step and the loop of choosing and firing until the caller leaves.
#pragma once

#include "core/door_state.h"

namespace korvane {

[[noreturn]] void enter_game(DoorState& door);

}  // namespace korvane
