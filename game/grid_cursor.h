// The grid cursor loop that placement and targeting share.
#pragma once

#include "core/game_state.h"
#include "terminal/caller_terminal.h"

namespace korvane {

enum class CursorResult { chosen, aborted };
// Moves the cursor with the keypad until "5" chooses the cursor cell, or "A" aborts
// while abort is enabled. "!" leaves the game; "~" grants the bonus name 50 shots.
CursorResult run_grid_cursor(CallerTerminal& terminal, GameState& game);

}  // namespace korvane
