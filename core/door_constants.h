// The door's constant texts, the same for every visit: the line feed, the grid's glyphs
// and the erase sequences of the two screens.
#pragma once

#include "core/caller_screen.h"

namespace korvane {

// Sets them in the caller's screen; start-up does it first, and test fixtures do it likewise.
void set_door_constants(CallerScreen& screen);

}  // namespace korvane
