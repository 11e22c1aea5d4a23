// Targeting: the panel, the shot rules and the store after every shot.
#include "game/targeting.h"

#include <string>

#include "core/visit_log.h"
#include "game/grid_display.h"
#include "store/player_file.h"
#include "store/score_file.h"
#include "terminal/colour.h"
#include "terminal/writer.h"

namespace korvane {

namespace {

constexpr double points_per_hit = 10;
constexpr double points_for_last_hit = 100;

bool target_destroyed(const DoorState& door) {
  return door.game.target_hit_count >= Grid::fleet_cells;
}

void draw_fire_line(DoorState& door) {
  write_at(door, Row{5}, Column{1}, Colour::light_cyan, " [5] ");
  if (door.game.shots_left_today > 0)
    colour_write(door, Colour::light_red, "Open Fire                   ");
  else
    colour_write(door, Colour::blinking_light_red, "OUT OF TURNS                ");
}

void draw_destroyed_text(DoorState& door) {
  write_at(door, Row{2}, Column{1}, Colour::light_red, " The Opponent You Have Selected  ");
  cursor_move(door, Row{3}, Column{1});
  write_line(door, " Has Had Their Entire Fleet      ");
  cursor_move(door, Row{4}, Column{1});
  write_line(door, " Destroyed.                      ");
  write_at(door, Row{5}, Column{1}, Colour::yellow, " Please Select Another...        ");
}

void draw_aiming_text(DoorState& door) {
  write_at(door, Row{2}, Column{1}, Colour::bright_white, " Position Your Targeting System  ");
  cursor_move(door, Row{3}, Column{1});
  write_line(door, " On The Korvane Using The Cursor ");
  cursor_move(door, Row{4}, Column{1});
  write_line(door, " Pad [1]-[9].                    ");
  draw_fire_line(door);
}

}  // namespace

void draw_targeting_panel(DoorState& door) {
  if (target_destroyed(door))
    draw_destroyed_text(door);
  else
    draw_aiming_text(door);
  write_at(door, Row{6}, Column{1}, Colour::light_cyan, " [A] ");
  colour_write(door, Colour::green, "Abort This Target, Return   ");
  cursor_move(door, Row{7}, Column{1});
  write_line(door, "     To Grid Opponent Selection  ");
  cursor_move(door, Row{8}, Column{28});
  write_line(door, "   ");
}

bool fire_at_cursor(DoorState& door) {
  int& cell = door.game.grid.at(door.game.cursor_row, door.game.cursor_column);
  if (cell != Grid::water && cell != Grid::ship) return false;
  if (door.game.shots_left_today < 1 || target_destroyed(door)) return false;
  Grid shown = door.game.grid;
  cell = cell == Grid::ship ? Grid::hit : Grid::miss;
  // Stored before the next key is read, so a dropped line loses nothing fired. Another
  // node may have shot the cell or sunk the fleet meanwhile: then nothing is stored and
  // nothing is charged.
  TargetStore stored = store_target_grid(door.platform.files(), door.game);
  door.game.grid = stored.grid;
  door.game.target_hit_count = hit_count(door.game.grid);
  bool fired = stored.hits + stored.misses > 0;
  if (fired) {
    const double points = points_per_hit * stored.hits + (stored.sank ? points_for_last_hit : 0);
    door.game.score += points;
    door.game.shots_left_today -= stored.hits + stored.misses;
    door.tally.shots_fired += stored.hits + stored.misses;
    door.tally.hits_scored += stored.hits;
    door.tally.points_gained += static_cast<long long>(points);
    keep_visit_for_signals(door);
    store_shots_left(door.platform.files(), door.game);
    save_score(door);
  }
  redraw_changed_cells(door, shown);
  redraw_cursor_cell(door);
  return fired;
}

void target_fleet(DoorState& door, const OpponentChoice& choice) {
  if (choice.newly_chosen) show_opponent_fleet(door, choice.record);
  draw_direction_legend(door);
  draw_targeting_panel(door);
  for (;;) {
    door.game.abort_enabled = true;
    if (run_grid_cursor(door) == CursorResult::aborted) break;
    bool was_destroyed = target_destroyed(door);
    bool fired = fire_at_cursor(door);
    // The fleet may also have been destroyed by another node's shots.
    if ((fired && door.game.shots_left_today <= 0) || target_destroyed(door) != was_destroyed)
      draw_targeting_panel(door);
  }
  for (int row = 2; row <= 7; ++row) {
    cursor_move(door, Row{row}, Column{1});
    write_line(door, std::string(33, ' '));
  }
  clear_direction_legend(door);
}

}  // namespace korvane
