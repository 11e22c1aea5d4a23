// Opponent selection: every player's name, fifteen to a page, with a marker the caller
// moves with the keypad keys 8 and 2 and chooses with 5.
#pragma once

#include "core/game_state.h"
#include "terminal/caller_terminal.h"

namespace korvane {

// What targeting needs to know of a choice: the record, and whether its grid still has
// to be read and drawn (false when it is the selected opponent, already in memory).
struct OpponentChoice {
  int record = 0;
  bool newly_chosen = true;
};

// Shows the selection screen from page 1 until another player's fleet is chosen (the
// frame is redrawn for a newly chosen one). Choosing the caller's own entry while an
// opponent is shown brings back the own fleet and starts the screen again; "!" leaves
// the game.
OpponentChoice choose_opponent(CallerTerminal& terminal, GameState& game);

}  // namespace korvane
