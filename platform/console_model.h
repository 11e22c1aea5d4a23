// The local console as a screen model: 80x25 cells of code-page-437 characters with
// colours, a cursor and a scroll region, following the DOS console rules. No I/O here;
// renderers and tests read it.
#pragma once

#include <array>
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "platform/dos_colour.h"
#include "platform/screen_position.h"

namespace korvane {

class ConsoleModel {
 public:
  static constexpr int rows = 25;
  static constexpr int columns = 80;

  struct Cell {
    std::uint8_t character = ' ';
    std::uint8_t foreground = 7;  // 0-15, +16 blinks
    std::uint8_t background = 0;  // 0-15
    bool operator==(const Cell&) const = default;
  };

  ConsoleModel();

  // Prints at the cursor in the current colour. Form feed (12) clears the text window and
  // homes; 29 moves left (28 right, 30 up, 31 down, 11 home); carriage return (13) and line
  // feed (10) start a new line; 7 is ignored; every other byte is shown as its glyph.
  // Writing the last column of the bottom row leaves the cursor there without scrolling.
  void print(std::string_view text);
  // print(text) followed by a new line.
  void print_line(std::string_view text);
  void new_line();

  void set_colour(ConsoleColour colour);
  // The current colour as a cell holds it.
  int foreground() const { return foreground_; }
  int background() const { return background_; }

  // 1-based. Rows outside the scroll region are clamped into it.
  void move_to(Row row, Column column);
  // Moves to a column as the console's tab does: pads with blanks up to that column of
  // the current row, or goes to that column of the next row when already past it.
  void tab_to(Column column);
  int row() const { return row_; }
  int column() const;  // 1-80
  void show_cursor(bool visible);
  bool cursor_visible() const { return cursor_visible_; }

  // Clears the text window (rows 1 to the scroll region's last row) in the current
  // colour and homes the cursor.
  void clear();
  // Scrolling is restricted to rows 1 to last_row (23, 24 or 25).
  void set_scroll_region(Row last_row);
  int scroll_region_last_row() const { return region_last_; }

  const Cell& cell(Row row, Column column) const;
  // A row's characters as code-page-437 bytes, and as UTF-8 for golden screens.
  std::string row_text(Row row) const;
  std::string row_utf8(Row row) const;
  std::vector<std::string> screen_utf8() const;

  // Counts every change, so a renderer can skip work when nothing changed.
  std::uint64_t generation() const { return generation_; }

 private:
  void put(std::uint8_t character);
  void line_down();
  void scroll_up();

  std::array<std::array<Cell, columns>, rows> cells_{};
  int row_ = 1;
  int column_ = 1;  // 81 after writing the last column: the wrap waits for the next glyph
  int foreground_ = 7;
  int background_ = 0;
  int region_last_ = rows;
  bool cursor_visible_ = true;
  std::uint64_t generation_ = 0;
};

}  // namespace korvane
