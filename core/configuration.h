// The ten-line configuration file.
#pragma once

#include "core/game_state.h"
#include "core/visit_facts.h"
#include "platform/files.h"

namespace korvane {

// Reads the file named by the command tail into the configuration fields and sets the
// shots left today to the daily allowance.
void read_configuration(Files& files, VisitFacts& facts, GameState& game);

}  // namespace korvane
