// Targeting: the panel, the shot rules and the store after every shot.
#include "game/targeting.h"

#include <string>

#include "core/visit_log.h"
#include "game/grid_cursor.h"
#include "game/grid_display.h"
#include "game/main_screen.h"
#include "store/player_file.h"
#include "terminal/colour.h"
#include "terminal/writer.h"

namespace korvane {

namespace {

// Draws the targeting panel and runs the firing loop against the fleet held in GameState's grid.
// target_fleet shows the chosen fleet unless it is already in memory, then repeats grid cursor
// runs. Each lock goes to fire_at_cursor, which marks the cell, stores the grid at once and takes
// back the grid as the file holds it, so other nodes' shots become visible. Score, shots left and
// the visit's tally change only by the shots the store reports for this visit. The panel is
// redrawn only when its text would change.
constexpr double points_per_hit = 10;
constexpr double points_for_last_hit = 100;

// A fleet counts as destroyed once its hits reach fleet_cells, whoever fired them.
bool target_destroyed(const GameState& game) { return game.target_hit_count >= Grid::fleet_cells; }

void draw_fire_line(CallerTerminal& terminal, GameState& game) {
  write_at(terminal, Row{5}, Column{1}, Colour::light_cyan, " [5] ");
  // Both texts are padded to the same width, so either one overwrites the other.
  if (game.shots_left_today > 0)
    colour_write(terminal, Colour::light_red, "Open Fire                   ");
  else
    colour_write(terminal, Colour::blinking_light_red, "OUT OF TURNS                ");
}

void draw_destroyed_text(CallerTerminal& terminal) {
  write_at(terminal, Row{2}, Column{1}, Colour::light_red, " The Opponent You Have Selected  ");
  cursor_move(terminal, Row{3}, Column{1});
  write_line(terminal, " Has Had Their Entire Fleet      ");
  cursor_move(terminal, Row{4}, Column{1});
  write_line(terminal, " Destroyed.                      ");
  write_at(terminal, Row{5}, Column{1}, Colour::yellow, " Please Select Another...        ");
}

void draw_aiming_text(CallerTerminal& terminal, GameState& game) {
  write_at(terminal, Row{2}, Column{1}, Colour::bright_white, " Position Your Targeting System  ");
  cursor_move(terminal, Row{3}, Column{1});
  write_line(terminal, " On The Korvane Using The Cursor ");
  cursor_move(terminal, Row{4}, Column{1});
  write_line(terminal, " Pad [1]-[9].                    ");
  draw_fire_line(terminal, game);
}

}  // namespace

void draw_targeting_panel(CallerTerminal& terminal, GameState& game) {
  // Both texts fill rows 2 to 5 at full width, so switching between them leaves nothing behind.
  if (target_destroyed(game))
    draw_destroyed_text(terminal);
  else
    draw_aiming_text(terminal, game);
  write_at(terminal, Row{6}, Column{1}, Colour::light_cyan, " [A] ");
  colour_write(terminal, Colour::green, "Abort This Target, Return   ");
  cursor_move(terminal, Row{7}, Column{1});
  write_line(terminal, "     To Grid Opponent Selection  ");
  cursor_move(terminal, Row{8}, Column{28});
  write_line(terminal, "   ");
}

bool fire_at_cursor(CallerTerminal& terminal, GameState& game) {
  Cell& cell = game.grid.at(game.cursor_row, game.cursor_column);
  // Only water or an unhit ship cell can be fired at. Aiming at an earlier hit or miss costs
  // nothing.
  if (cell != Cell::water && cell != Cell::ship) return false;
  if (game.shots_left_today < 1 || target_destroyed(game)) return false;
  // This copy is the grid as last drawn, so the redraw below finds every changed cell, including
  // cells another node shot.
  Grid shown = game.grid;
  cell = cell == Cell::ship ? Cell::hit : Cell::miss;
  // Stored before the next key is read, so a dropped line loses nothing fired. Another
  // node may have shot the cell or sunk the fleet meanwhile: then nothing is stored and
  // nothing is charged.
  TargetStore stored = store_target_grid(terminal.platform.files(), game);
  game.grid = stored.grid;
  game.target_hit_count = hit_count(game.grid);
  // A shot counts only when the store reports one. A cell shot meanwhile or a fleet already sunk
  // leaves both counts at zero.
  bool fired = stored.hits + stored.misses > 0;
  if (fired) {
    // The sinking hit earns both amounts: one hit that sinks the fleet gives 10 + 100 = 110.
    const double points = points_per_hit * stored.hits + (stored.sank ? points_for_last_hit : 0);
    game.score += points;
    game.shots_left_today -= stored.hits + stored.misses;
    terminal.tally.shots_fired += stored.hits + stored.misses;
    terminal.tally.hits_scored += stored.hits;
    terminal.tally.points_gained += static_cast<long long>(points);
    keep_visit_for_signals(terminal.platform, terminal.facts, terminal.tally);
    store_shots_left(terminal.platform.files(), game);
    save_score_and_show(terminal, game);
  }
  redraw_changed_cells(terminal, game, shown);
  redraw_cursor_cell(terminal, game);
  return fired;
}

void target_fleet(CallerTerminal& terminal, GameState& game, const OpponentChoice& choice) {
  if (choice.newly_chosen) show_opponent_fleet(terminal, game, choice.record);
  draw_direction_legend(terminal);
  draw_targeting_panel(terminal, game);
  for (;;) {
    // The flag is set before each cursor run because placement turns the same shared flag off.
    game.abort_enabled = true;
    if (run_grid_cursor(terminal, game) == CursorResult::aborted) break;
    // The state is taken before firing so that a change to destroyed, from either node, can be
    // seen afterwards.
    bool was_destroyed = target_destroyed(game);
    bool fired = fire_at_cursor(terminal, game);
    // The fleet may also have been destroyed by another node's shots.
    if ((fired && game.shots_left_today <= 0) || target_destroyed(game) != was_destroyed)
      draw_targeting_panel(terminal, game);
  }
  // Rows 2 to 7 are blanked at the panel's full width. Row 8 keeps its three spaces.
  for (int row = 2; row <= 7; ++row) {
    cursor_move(terminal, Row{row}, Column{1});
    write_line(terminal, std::string(33, ' '));
  }
  clear_direction_legend(terminal);
}

}  // namespace korvane
