// Targeting and firing: the caller aims the grid cursor at an opponent's fleet and fires
// with 5; every shot is stored at once.
#pragma once

#include "core/game_state.h"
#include "game/opponents.h"
#include "terminal/caller_terminal.h"

namespace korvane {

// The panel on rows 2 to 8: aiming help, open fire or out of turns, or the destroyed text.
void draw_targeting_panel(CallerTerminal& terminal, GameState& game);

// Fires at the cursor cell of the grid in memory: a miss on water, a hit (10 points, 110
// for the seventeenth) on a ship. Cells already shot at, a destroyed fleet and an empty
// day cost nothing, also when another node's shots made them so since the grid was read.
// The grid in memory and on screen then shows the target as the file holds it. Returns
// whether a shot was fired.
bool fire_at_cursor(CallerTerminal& terminal, GameState& game);

// Shows the chosen fleet (unless it is still in memory) and lets the caller fire until
// "A" aborts; then the panel and legend are cleared. "!" leaves the game.
void target_fleet(CallerTerminal& terminal, GameState& game, const OpponentChoice& choice);

}  // namespace korvane
