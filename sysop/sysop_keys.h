// The sysop's hot keys and the status bar on rows 24 and 25 of the console.
#pragma once

#include "core/door_state.h"

namespace korvane {

// Defines the hot-key table, arms it (F7 stays disarmed in local mode) and gives F8 the
// text of character 27.
void set_up_hot_keys(DoorState& door);
void add_time(DoorState& door);
void remove_time(DoorState& door);
void drop_to_dos(DoorState& door);
void draw_status_bar(DoorState& door);

}  // namespace korvane
