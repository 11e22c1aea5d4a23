// The players at a glance, for the sysop: every fleet of the player file with its score,
// shots and hits, then the top ten. Looks at the game without changing it.
#pragma once

#include <string>

#include "core/game_state.h"
#include "core/visit_facts.h"
#include "platform/files.h"

namespace korvane {

// The list as plain text: one line a player in the order of the player file, then the
// top ten, then how full the two files are. The player and score files are read under shared locks, one after the other,
// and neither created nor changed. Needs the configuration read (the daily allowance)
// and the day key. Throws DoorError when a file cannot be read.
std::string players_list(Files& files, const VisitFacts& facts, const GameState& game);

}  // namespace korvane
