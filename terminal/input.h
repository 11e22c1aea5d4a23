// The input engine: keys from the sysop's keyboard and the caller's modem in three modes
// (0 line input, 1 single key, 2 key poll), type-ahead, and the five-minute limit.
#pragma once

#include "startup/door_state.h"

namespace korvane {

namespace input_mode {
constexpr int line = 0, single_key = 1, key_poll = 2;
}

// Writes the output buffer as the prompt, then reads in door.input_mode into
// door.input_result.
void input_engine(DoorState& door);
// input_engine, then the result upper-cased.
void upper_case_input(DoorState& door);
// Sets the mode, runs upper_case_input and returns the result.
const std::string& read_upper(DoorState& door, int mode);
// "Press [ENTER] to continue..." and waits for Enter.
void enter_pause(DoorState& door);
// Says that no input came for five minutes and ends the visit with the line kept up.
[[noreturn]] void inactivity_exit(DoorState& door);
// Called by the writer at the pause point: resets the line counter.
void pause_routine(DoorState& door);

}  // namespace korvane
