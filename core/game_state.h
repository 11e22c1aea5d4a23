// The game as this visit plays it: the caller's records, the grid on screen and its
// cursor, the opponent and the shots.
#pragma once

#include <string>

#include "core/grid.h"

namespace korvane {

enum class CursorPhase { placement, targeting };

struct GameState {
  long shots_left_today = 0;
  int callers_record = 0;
  int player_count = 0;
  bool fleet_ruined = false;
  bool fleet_just_placed = false;
  int score_record = 0;
  double score = 0;
  int selected_opponent = 0;
  int target_hit_count = 0;
  // The selected opponent's grid as last read from or stored in the player file: the
  // shots in `grid` beyond it are the caller's own, still to be stored.
  Grid target_grid_on_file;
  CursorPhase cursor_phase = CursorPhase::placement;
  Grid grid;
  int cursor_row = 1;
  int cursor_column = 1;
  int previous_cursor_screen_row = 0;
  int previous_cursor_screen_column = 0;
  bool abort_enabled = false;
  std::string display_name;
};

}  // namespace korvane
