// Fleet placement: positioning and direction stages for each ship, then the store.
#include "game/placement.h"

#include <array>
#include <string>

#include "core/text.h"
#include "game/grid_cursor.h"
#include "game/grid_display.h"
#include "game/keypad.h"
#include "store/player_file.h"
#include "store/score_file.h"
#include "terminal/colour.h"
#include "terminal/input.h"
#include "terminal/writer.h"

namespace korvane {

namespace {

// Leads the caller through placing the five ships in the order of the fleet table and then stores
// the finished fleet. For each ship, place_ship alternates two stages. In the positioning stage
// the grid cursor picks an anchor cell. In the direction stage choose_direction waits for a keypad
// key that direction_accepted allows, or for 5 to unlock. The anchor and the cells along the
// chosen direction are then drawn and written into the grid held in GameState. place_fleet clears
// that grid first and calls store_fleet only after all five ships are placed.
struct ShipType {
  const char* name;
  int name_column;  // on row 5
  int length;
};

// The lengths add up to 17 cells. The order here is the order of placement, and name_column sets
// where each name stands on row 5.
constexpr std::array<ShipType, 5> fleet{{
    {"CARRIER (5)", 9, 5},
    {"BATTLESHIP (4)", 8, 4},
    {"SUBMARINE (3)", 8, 3},
    {"CRUISER (3)", 9, 3},
    {"GUN BOAT (2)", 9, 2},
}};

void show_positioning_stage(CallerTerminal& terminal, const ShipType& ship) {
  write_at(terminal, Row{7}, Column{1}, Colour::light_cyan, "[1]-[9] Position Ship [5] To Lock");
  write_at(terminal, Row{8}, Column{1}, Colour::bright_white, std::string(33, ' '));
  write_at(terminal, Row{5}, Column{ship.name_column}, Colour::light_red, ship.name);
  write_line(terminal);
}

void show_direction_stage(CallerTerminal& terminal) {
  write_at(terminal, Row{7}, Column{1}, Colour::bright_white, "  Place It In Which Direction?   ");
  write_line(terminal);
  write_at(terminal, Row{8}, Column{1}, Colour::light_cyan, "[1]-[9] Direct Ship [5] To Unlock");
}

// Reads keys until a direction is accepted (returned) or "5" unlocks (empty result).
std::string choose_direction(CallerTerminal& terminal, GameState& game, int length) {
  for (;;) {
    std::string key = read_upper(terminal, input_mode::single_key);
    double value = numeric_value(key);
    // Keys whose value lies outside 1 to 9, such as "!", are ignored in this stage.
    if (value < 1 || value > 9) continue;
    // 5 passes the range test and unlocks. Any other refused direction is ignored, and the next
    // key is read.
    if (key == "5") return "";
    if (direction_accepted(game.grid, game.cursor_row, game.cursor_column, length, key)) return key;
  }
}

// Draws the solid block at the cursor cell and records a ship there.
void mark_ship_cell(CallerTerminal& terminal, GameState& game) {
  cursor_move(terminal, Row{screen_row_of(game.cursor_row)},
              Column{screen_column_of(game.cursor_column)});
  colour_write(terminal, Colour::bright_white, terminal.screen.solid_glyph);
  write_line(terminal);
  game.grid.at(game.cursor_row, game.cursor_column) = Cell::ship;
}

void place_ship(CallerTerminal& terminal, GameState& game, const ShipType& ship) {
  write_at(terminal, Row{3}, Column{5}, Colour::bright_white, "Please Position Your");
  write_line(terminal);
  // Row 5 is blanked so that the previous ship's name, drawn at another column, does not remain.
  write_at(terminal, Row{5}, Column{1}, Colour::bright_white, std::string(34, ' '));
  std::string direction;
  while (direction.empty()) {
    show_positioning_stage(terminal, ship);
    game.abort_enabled = false;
    run_grid_cursor(terminal, game);
    // A lock on a cell that already holds a ship is refused, and positioning starts again.
    if (game.grid.at(game.cursor_row, game.cursor_column) == Cell::ship) continue;
    show_direction_stage(terminal);
    direction = choose_direction(terminal, game, ship.length);
  }
  GridStep step = keypad_step(direction);
  mark_ship_cell(terminal, game);
  // The cursor walks on from the anchor by the step. So key 2 at (1,1) for the carrier marks rows
  // 1 to 5 of column 1 and leaves the cursor on (5,1).
  for (int cell = 1; cell < ship.length; ++cell) {
    game.cursor_row += step.rows;
    game.cursor_column += step.columns;
    mark_ship_cell(terminal, game);
  }
}

void store_fleet(Files& files, VisitFacts& facts, GameState& game) {
  // The visit keeps saving to the score record it found on entry, not to the one
  // appended for the new fleet.
  int entry_score_record = game.score_record;
  game.callers_record =
      store_new_fleet(files, facts, game, [&] { append_score_record(files, facts, game); });
  // callers_record now names the stored fleet, whose grid is whole, so the ruined flag is cleared.
  game.fleet_ruined = false;
  game.score_record = entry_score_record;
}

}  // namespace

bool direction_accepted(const Grid& grid, int row, int column, int length,
                        std::string_view key) {
  GridStep step = keypad_step(key);
  // A zero step, as for the keys 5 and 0, is no direction.
  if (step == GridStep{}) return false;
  if (!ship_stays_on_grid(row, column, length, key)) return false;
  // Only the cells after the anchor are checked here, because place_ship has already refused an
  // anchor on a ship. For example, from (5,6) with length 3 and key 1 the cells are (6,5) and
  // (7,4), which miss a cruiser on (5,5), (6,6) and (7,7).
  for (int cell = 1; cell < length; ++cell)
    if (grid.at(row + cell * step.rows, column + cell * step.columns) == Cell::ship) return false;
  return true;
}

void place_fleet(CallerTerminal& terminal, GameState& game, VisitFacts& facts) {
  // The grid starts empty so that only this placement's ships are stored.
  game.grid.clear();
  draw_direction_legend(terminal);
  for (const ShipType& ship : fleet) place_ship(terminal, game, ship);
  store_fleet(terminal.platform.files(), facts, game);
}

}  // namespace korvane
