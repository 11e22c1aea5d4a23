// Fleet placement: the caller anchors each of the five ships with the grid cursor and
// chooses the keypad direction it extends in; the finished fleet is stored.
#pragma once

#include <string_view>

#include "core/game_state.h"
#include "terminal/caller_terminal.h"

namespace korvane {

// Whether a ship of this length anchored at (row, column) may extend in the key's
// direction: its far end stays on the grid and none of its cells already holds a ship.
// Only cells count, so two diagonal ships may cross between cells.
bool direction_accepted(const Grid& grid, int row, int column, int length,
                        std::string_view key);

// Places the five ships on an empty grid, stores the fleet (the caller's own record when
// the fleet was ruined, otherwise a free or appended one) and appends a score record.
// Leaving the game during placement stores nothing.
void place_fleet(CallerTerminal& terminal, GameState& game, VisitFacts& facts);

}  // namespace korvane
