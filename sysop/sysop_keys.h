// The sysop's hot keys and the status bar on rows 24 and 25 of the console.
#pragma once

#include "core/door_state.h"
#include "terminal/caller_terminal.h"

namespace korvane {

// Defines the hot-key table, arms it (F7 stays disarmed in local mode) and gives F8 the
// text of character 27.
void set_up_hot_keys(DoorState& door);
void add_time(CallerTerminal& terminal);
void remove_time(CallerTerminal& terminal);
void drop_to_dos(CallerTerminal& terminal);
void draw_status_bar(CallerTerminal& terminal);

}  // namespace korvane
