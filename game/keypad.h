// The numeric keypad as a compass: keys 1 to 9 around 5 name the eight grid directions
// that the cursor and ship placement step in.
#pragma once

#include <string_view>

namespace korvane {

// One step on the grid: rows grow downwards, columns to the right.
struct GridStep {
  int rows = 0;
  int columns = 0;
  bool operator==(const GridStep&) const = default;
};

// The step of a direction key "1" to "9"; no step for "5" and every other key.
GridStep keypad_step(std::string_view key);

// Whether a ship of this length anchored at (row, column) and extending in the key's
// direction keeps its far end on the 15x15 grid.
bool ship_stays_on_grid(int row, int column, int length, std::string_view key);

}  // namespace korvane
