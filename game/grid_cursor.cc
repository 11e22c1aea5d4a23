// The grid cursor loop that placement and targeting share: keypad moves that wrap at the
// edges, "5" to choose, "A" to abort, "!" to leave and "~" for the bonus shots.
#include "game/grid_cursor.h"

#include <string>

#include "core/text.h"
#include "game/grid_display.h"
#include "game/keypad.h"
#include "screens/top_ten.h"
#include "terminal/input.h"

namespace korvane {

namespace {

void wrap(int& coordinate) {
  if (coordinate < 1) coordinate = Grid::size;
  if (coordinate > Grid::size) coordinate = 1;
}

// The "~" key's 50 shots are for the bonus name alone.
bool bonus_applies(const VisitFacts& facts) {
  return !facts.bonus_name.empty() && facts.player_name == upper_case(facts.bonus_name);
}

}  // namespace

CursorResult run_grid_cursor(CallerTerminal& terminal, GameState& game) {
  for (;;) {
    std::string key = read_upper(terminal, input_mode::single_key);
    if (key == "A" && game.abort_enabled) {
      game.abort_enabled = false;
      return CursorResult::aborted;
    }
    if (key == "~" && bonus_applies(terminal.facts)) {
      game.shots_left_today = 50;
      continue;
    }
    if (key == "!") show_top_ten(terminal);
    if (key == "5") return CursorResult::chosen;
    double value = numeric_value(key);
    if (value < 1 || value > 9) continue;
    GridStep step = keypad_step(key);
    game.cursor_row += step.rows;
    game.cursor_column += step.columns;
    wrap(game.cursor_row);
    wrap(game.cursor_column);
    draw_cursor(terminal, game);
  }
}

}  // namespace korvane
