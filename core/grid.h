// A fleet's grid: 15 by 15 cells, each water, ship, miss or hit.
#pragma once

#include <array>
#include <cstddef>
#include <cstdint>

#include "platform/door_error.h"

namespace korvane {

// A cell as the player file stores it, one digit. A record's other digits are kept as they
// are (shown as water, never fired at), so the record is written back byte for byte.
enum class Cell : std::uint8_t { water = 0, ship = 1, miss = 2, hit = 5 };

// A fleet's 15x15 grid of cells, rows and columns 1 to 15, row 1 at the top.
struct Grid {
  static constexpr int size = 15;
  // A fleet's ship cells (5, 4, 3, 3 and 2): a fleet with this many hits is destroyed.
  static constexpr int fleet_cells = 17;

  Cell& at(int row, int column) { return cells.at(index(row, column)); }
  Cell at(int row, int column) const { return cells.at(index(row, column)); }
  void clear() { cells.fill(Cell::water); }

  std::array<Cell, size * size> cells{};

 private:
  static std::size_t index(int row, int column) {
    if (row < 1 || row > size || column < 1 || column > size)
      throw DoorError(error_number::subscript_out_of_range);
    return static_cast<std::size_t>((row - 1) * size + (column - 1));
  }
};

}  // namespace korvane
