// The right-hand side of the game screen: the 15x15 grid of three-column cells, the
// owner's and the opponent's views of a fleet, the drawn grid cursor and the
// direction keypad legend on the left.
#pragma once

#include "core/game_state.h"
#include "terminal/caller_terminal.h"

namespace korvane {

// Screen position of a grid cell: row r + 4, columns 3k + 32 to 3k + 34.
constexpr int screen_row_of(int grid_row) { return grid_row + 4; }
constexpr int screen_column_of(int grid_column) { return 3 * grid_column + 32; }

// The 45-column credit line under the grid on row 20.
extern const char* const credit_line;

// An empty sea on screen rows 5 to 19 and the credit line on row 20.
void draw_frame(CallerTerminal& terminal);
// Reads the caller's record into the grid in memory and draws ships, hits and misses
// (water is left to the frame); no opponent is selected afterwards.
void show_own_fleet(CallerTerminal& terminal, GameState& game);
// Reads a record into the grid in memory, counts its hits and draws only hits and
// misses; that record becomes the selected opponent.
void show_opponent_fleet(CallerTerminal& terminal, GameState& game, int record);
// "Player: " or "Opponent: " and the display name on row 21.
void draw_caption(CallerTerminal& terminal, GameState& game, bool own_fleet);
// Redraws a shot's result (hit or miss) at the cursor cell.
void redraw_cursor_cell(CallerTerminal& terminal, GameState& game);
// Redraws, in the opponent's view, every cell but the cursor cell whose code in game.grid
// differs from the grid shown: a hit or a miss, or water (which also hides a ship).
void redraw_changed_cells(CallerTerminal& terminal, GameState& game, const Grid& shown);
// Restores the cell under the last cursor glyph, then draws the cursor at the cursor cell.
void draw_cursor(CallerTerminal& terminal, GameState& game);

// The compass of the keys 1 to 9 on the left-hand side, and its removal.
void draw_direction_legend(CallerTerminal& terminal);
void clear_direction_legend(CallerTerminal& terminal);

}  // namespace korvane
