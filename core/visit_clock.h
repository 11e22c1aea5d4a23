// The visit's clock: the time of day in seconds, going on past midnight.
#pragma once

#include "core/door_state.h"

namespace korvane {

// The time of day in seconds since the midnight that began the visit: after midnight
// the value goes on past 86,399, so deadlines set before midnight are still met.
long clock_seconds(DoorState& door);

}  // namespace korvane
