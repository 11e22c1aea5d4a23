// The right-hand side of the game screen: the 15x15 grid of three-column cells, the
// owner's and the opponent's views of a fleet, the grid cursor that placement and
// targeting share, and the direction keypad legend on the left.
#pragma once

#include "core/door_state.h"

namespace korvane {

// Screen position of a grid cell: row r + 4, columns 3k + 32 to 3k + 34.
constexpr int screen_row_of(int grid_row) { return grid_row + 4; }
constexpr int screen_column_of(int grid_column) { return 3 * grid_column + 32; }

// The 45-column credit line under the grid on row 20.
extern const char* const credit_line;

// An empty sea on screen rows 5 to 19 and the credit line on row 20.
void draw_frame(DoorState& door);
// Reads the caller's record into the grid in memory and draws ships, hits and misses
// (water is left to the frame); no opponent is selected afterwards.
void show_own_fleet(DoorState& door);
// Reads a record into the grid in memory, counts its hits and draws only hits and
// misses; that record becomes the selected opponent.
void show_opponent_fleet(DoorState& door, int record);
// "Player: " or "Opponent: " and the display name on row 21.
void draw_caption(DoorState& door, bool own_fleet);
// Redraws a shot's result (hit or miss) at the cursor cell.
void redraw_cursor_cell(DoorState& door);
// Redraws, in the opponent's view, every cell but the cursor cell whose code in door.game.grid
// differs from the grid shown: a hit or a miss, or water (which also hides a ship).
void redraw_changed_cells(DoorState& door, const Grid& shown);
// Restores the cell under the last cursor glyph, then draws the cursor at the cursor cell.
void draw_cursor(DoorState& door);

enum class CursorResult { chosen, aborted };
// Moves the cursor with the keypad until "5" chooses the cursor cell, or "A" aborts
// while abort is enabled. "!" leaves the game; "~" grants the bonus name 50 shots.
CursorResult run_grid_cursor(DoorState& door);

// The compass of the keys 1 to 9 on the left-hand side, and its removal.
void draw_direction_legend(DoorState& door);
void clear_direction_legend(DoorState& door);

}  // namespace korvane
