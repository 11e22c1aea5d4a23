// Fleet placement: positioning and direction stages for each ship, then the store.
#include "game/placement.h"

#include <array>
#include <string>

#include "core/text.h"
#include "game/grid_display.h"
#include "game/keypad.h"
#include "store/player_file.h"
#include "store/score_file.h"
#include "terminal/colour.h"
#include "terminal/input.h"
#include "terminal/writer.h"

namespace korvane {

namespace {

struct ShipType {
  const char* name;
  int name_column;  // on row 5
  int length;
};

constexpr std::array<ShipType, 5> fleet{{
    {"CARRIER (5)", 9, 5},
    {"BATTLESHIP (4)", 8, 4},
    {"SUBMARINE (3)", 8, 3},
    {"CRUISER (3)", 9, 3},
    {"GUN BOAT (2)", 9, 2},
}};

void show_positioning_stage(DoorState& door, const ShipType& ship) {
  write_at(door, Row{7}, Column{1}, Colour::light_cyan, "[1]-[9] Position Ship [5] To Lock");
  write_at(door, Row{8}, Column{1}, Colour::bright_white, std::string(33, ' '));
  write_at(door, Row{5}, Column{ship.name_column}, Colour::light_red, ship.name);
  write_line(door);
}

void show_direction_stage(DoorState& door) {
  write_at(door, Row{7}, Column{1}, Colour::bright_white, "  Place It In Which Direction?   ");
  write_line(door);
  write_at(door, Row{8}, Column{1}, Colour::light_cyan, "[1]-[9] Direct Ship [5] To Unlock");
}

// Reads keys until a direction is accepted (returned) or "5" unlocks (empty result).
std::string choose_direction(DoorState& door, int length) {
  for (;;) {
    std::string key = read_upper(door, input_mode::single_key);
    double value = numeric_value(key);
    if (value < 1 || value > 9) continue;
    if (key == "5") return "";
    if (direction_accepted(door.game.grid, door.game.cursor_row, door.game.cursor_column, length,
                           key))
      return key;
  }
}

// Draws the solid block at the cursor cell and records a ship there.
void mark_ship_cell(DoorState& door) {
  cursor_move(door, Row{screen_row_of(door.game.cursor_row)},
              Column{screen_column_of(door.game.cursor_column)});
  colour_write(door, Colour::bright_white, door.screen.solid_glyph);
  write_line(door);
  door.game.grid.at(door.game.cursor_row, door.game.cursor_column) = Grid::ship;
}

void place_ship(DoorState& door, const ShipType& ship) {
  write_at(door, Row{3}, Column{5}, Colour::bright_white, "Please Position Your");
  write_line(door);
  write_at(door, Row{5}, Column{1}, Colour::bright_white, std::string(34, ' '));
  std::string direction;
  while (direction.empty()) {
    show_positioning_stage(door, ship);
    door.game.abort_enabled = false;
    run_grid_cursor(door);
    if (door.game.grid.at(door.game.cursor_row, door.game.cursor_column) == Grid::ship) continue;
    show_direction_stage(door);
    direction = choose_direction(door, ship.length);
  }
  GridStep step = keypad_step(direction);
  mark_ship_cell(door);
  for (int cell = 1; cell < ship.length; ++cell) {
    door.game.cursor_row += step.rows;
    door.game.cursor_column += step.columns;
    mark_ship_cell(door);
  }
}

void store_fleet(DoorState& door) {
  // The visit keeps saving to the score record it found on entry, not to the one
  // appended for the new fleet.
  int entry_score_record = door.game.score_record;
  door.game.callers_record = store_new_fleet(door.platform.files(), door.facts, door.game, [&] {
    append_score_record(door.platform.files(), door.facts, door.game);
  });
  door.game.fleet_ruined = false;
  door.game.score_record = entry_score_record;
}

}  // namespace

bool direction_accepted(const Grid& grid, int row, int column, int length,
                        std::string_view key) {
  GridStep step = keypad_step(key);
  if (step == GridStep{}) return false;
  if (!ship_stays_on_grid(row, column, length, key)) return false;
  for (int cell = 1; cell < length; ++cell)
    if (grid.at(row + cell * step.rows, column + cell * step.columns) == Grid::ship)
      return false;
  return true;
}

void place_fleet(DoorState& door) {
  door.game.grid.clear();
  draw_direction_legend(door);
  for (const ShipType& ship : fleet) place_ship(door, ship);
  store_fleet(door);
}

}  // namespace korvane
