// The keypad direction table and the bounds test built on it.
#include "game/keypad.h"

#include <array>

#include "core/game_state.h"
#include "terminal/caller_terminal.h"

namespace korvane {

namespace {

struct DirectionKey {
  char key;
  GridStep step;
};

// Keys missing from this table, such as "5", get the zero step from keypad_step.
constexpr std::array<DirectionKey, 8> direction_keys{{
    {'1', {+1, -1}},
    {'2', {+1, 0}},
    {'3', {+1, +1}},
    {'4', {0, -1}},
    {'6', {0, +1}},
    {'7', {-1, -1}},
    {'8', {-1, 0}},
    {'9', {-1, +1}},
}};

bool on_grid(int value) { return value >= 1 && value <= Grid::size; }

}  // namespace

GridStep keypad_step(std::string_view key) {
  if (key.size() != 1) return {};
  for (const DirectionKey& entry : direction_keys)
    if (entry.key == key[0]) return entry.step;
  return {};
}

bool ship_stays_on_grid(int row, int column, int length, std::string_view key) {
  GridStep step = keypad_step(key);
  // The far end lies length - 1 steps from the anchor: a carrier of length 5 at row 11 going down
  // ("2") ends on row 11 + 4 = 15, which is still on the grid.
  int reach = length - 1;
  return on_grid(row + reach * step.rows) && on_grid(column + reach * step.columns);
}

}  // namespace korvane
