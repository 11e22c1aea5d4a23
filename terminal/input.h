// The input engine: keys from the sysop's keyboard and the caller's modem in three modes
// (0 line input, 1 single key, 2 key poll), type-ahead, and the five-minute limit.
#pragma once

#include "core/door_state.h"

namespace korvane {

namespace input_mode {
constexpr int line = 0, single_key = 1, key_poll = 2;
}

// Writes the prompt, then reads an answer in the mode and returns it.
std::string input_engine(DoorState& door, int mode, std::string_view prompt = {});
// input_engine with no prompt, the answer upper-cased.
std::string read_upper(DoorState& door, int mode);
// "Press [ENTER] to continue..." and waits for Enter.
void enter_pause(DoorState& door);
// Sleeps until a key or a received character may be waiting, the carrier or the sysop's
// terminal may have changed, a hot key was pressed, or `seconds` seconds after the last
// clock reading have begun (0: no time limit).
void wait_for_key(Platform& platform, const VisitFacts& facts, long seconds);
// Says that no input came for five minutes and ends the visit with the line kept up.
[[noreturn]] void inactivity_exit(DoorState& door);
// Called by the writer at the pause point: resets the line counter.
void pause_routine(CallerScreen& screen);

}  // namespace korvane
