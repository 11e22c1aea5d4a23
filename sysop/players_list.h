// The players at a glance, for the sysop: every fleet of the player file with its score,
// shots and hits, then the top ten. Looks at the game without changing it.
#pragma once

#include <ostream>
#include <string>

#include "core/door_state.h"

namespace korvane {

// The list as plain text: one line a player in the order of the player file, then the
// top ten. The player and score files are read under shared locks, one after the other,
// and neither created nor changed. Needs the configuration read (the daily allowance)
// and the day key. Throws DoorError when a file cannot be read.
std::string players_list(DoorState& door);

// korvane --players CONFIG: prints the list on out; a failure is told on errors. The
// exit status.
int show_players(Platform& platform, const std::string& command_tail, std::ostream& out,
                 std::ostream& errors);

}  // namespace korvane
