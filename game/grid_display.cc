// Drawing fleets on the grid, the grid cursor and the direction keypad legend.
#include "game/grid_display.h"

#include <string>
#include <string_view>
#include <vector>

#include "core/text.h"
#include "platform/cp437.h"
#include "store/player_file.h"
#include "terminal/colour.h"
#include "terminal/writer.h"

namespace korvane {

// Exactly 45 characters, the width of the grid's 15 three-column cells, so it lines up under the
// sea on row 20.
const char* const credit_line = "Korvane V1.0c  -  Sea Battle Across The Board";

namespace {

// What each part of the grid and its legends is drawn in.
namespace colour {
constexpr Colour water = Colour::blue, credit = Colour::blue_on_cyan, hit = Colour::light_red;
constexpr Colour cursor = Colour::yellow, ship = Colour::bright_white, miss = Colour::bright_white;
constexpr Colour caption_word = Colour::bright_white, caption_name = Colour::yellow;
constexpr Colour legend_frame = Colour::brown, legend_digit = Colour::light_grey;
constexpr Colour legend_centre = Colour::yellow;
}  // namespace colour

// Rows 5 and 19 and column 35 are where screen_row_of and screen_column_of put grid row 1, grid
// row 15 and grid column 1.
constexpr int grid_first_screen_row = 5;
constexpr int grid_last_screen_row = 19;
constexpr int grid_left_column = 35;
constexpr int credit_row = 20;
constexpr int caption_row = 21;
// 15 cells of three columns each; it is also the width the caption is padded to.
constexpr int right_block_width = 45;

// Grid (1,1) maps to screen row 5, column 35, and grid (15,15) maps to row 19, column 77.
void move_to_cell(CallerTerminal& terminal, int row, int column) {
  cursor_move(terminal, Row{screen_row_of(row)}, Column{screen_column_of(column)});
}

// Writes a cell's glyph for the owner's view (ships shown) or the opponent's view.
void draw_cell_glyph(CallerTerminal& terminal, Cell code, bool ships_visible) {
  // Water, and a ship in the opponent's view, write nothing, so whatever is already in that cell
  // stays on screen.
  switch (code) {
    case Cell::ship:
      if (ships_visible) colour_write(terminal, colour::ship, terminal.screen.solid_glyph);
      break;
    case Cell::miss:
      colour_write(terminal, colour::miss, terminal.screen.light_glyph);
      break;
    case Cell::hit:
      colour_write(terminal, colour::hit, terminal.screen.solid_glyph);
      break;
    default:
      break;
  }
}

// Visits all 225 cells row by row; cells that draw nothing keep what the frame or an earlier
// drawing left there.
void draw_fleet(CallerTerminal& terminal, GameState& game, bool ships_visible) {
  for (int row = 1; row <= Grid::size; ++row) {
    for (int column = 1; column <= Grid::size; ++column) {
      move_to_cell(terminal, row, column);
      draw_cell_glyph(terminal, game.grid.at(row, column), ships_visible);
      write_line(terminal);
    }
  }
}

// One piece of a keypad picture: text in a colour.
struct Segment {
  Colour colour;
  std::string text;
};
// One line of the compass: the screen row and column where its first segment starts.
struct PictureRow {
  int row;
  int column;
  std::vector<Segment> segments;
};

std::string blanks(int count) { return std::string(static_cast<std::size_t>(count), ' '); }

const std::string up_arrow = "\x18";
const std::string down_arrow = "\x19";

// Built once, on first use. The box-drawing text goes through cp437, one byte per screen column.
// Row 20 starts at column 1, so its 14 leading blanks put └┬┘ at column 15.
const std::vector<PictureRow>& direction_picture() {
  using namespace colour;
  static const std::vector<PictureRow> picture{
      {9, 16, {{legend_frame, up_arrow + blanks(18)}}},
      {10, 15, {{legend_frame, cp437("┌┴┐") + blanks(17)}}},
      {11, 15, {{legend_frame, cp437("│")}, {legend_digit, "8"},
                {legend_frame, cp437("│") + blanks(16)}}},
      {12, 11, {{legend_digit, "7" + blanks(2)}, {legend_frame, cp437("┌┘ └┐")},
                {legend_digit, blanks(2) + "9" + blanks(12)}}},
      {13, 13, {{legend_frame, cp437("┌┘")}, {legend_centre, cp437("┌─┐")},
                {legend_frame, cp437("└┐") + blanks(15)}}},
      {14, 10, {{legend_frame, cp437("┌──┘")}, {legend_centre, cp437("┌┘ └┐")},
                {legend_frame, cp437("└──┐") + blanks(12)}}},
      {15, 8, {{legend_frame, cp437("<─┤ ")}, {legend_digit, "4"},
               {legend_centre, cp437(" │")}, {legend_digit, " 5 "},
               {legend_centre, cp437("│")}, {legend_digit, " 6 "},
               {legend_frame, cp437("├─>") + blanks(10)}}},
      {16, 10, {{legend_frame, cp437("└──┐")}, {legend_centre, cp437("└┐ ┌┘")},
                {legend_frame, cp437("┌──┘") + blanks(12)}}},
      {17, 13, {{legend_frame, cp437("└┐")}, {legend_centre, cp437("└─┘")},
                {legend_frame, cp437("┌┘") + blanks(15)}}},
      {18, 11, {{legend_digit, "1" + blanks(2)}, {legend_frame, cp437("└┐ ┌┘")},
                {legend_digit, blanks(2) + "3" + blanks(12)}}},
      {19, 15, {{legend_frame, cp437("│")}, {legend_digit, "2"},
                {legend_frame, cp437("│") + blanks(16)}}},
      {20, 1, {{legend_frame, blanks(14) + cp437("└┬┘") + blanks(15)}}},
      {21, 16, {{legend_frame, down_arrow}}},
  };
  return picture;
}

// The drawn part of the picture: row, column and width of the blanks that remove it.
struct Span {
  int row;
  int column;
  int width;
};
// Only the visible characters, without the picture's leading and trailing blanks. Row 20's span
// starts at column 15, not column 1, and row 12's span covers the 11 columns of "7  ┌┘ └┐  9".
// Other text on these rows survives the clearing.
constexpr Span legend_spans[] = {
    {9, 16, 1},   {10, 15, 3},  {11, 15, 3},  {12, 11, 11}, {13, 13, 7},
    {14, 10, 13}, {15, 8, 17},  {16, 10, 13}, {17, 13, 7},  {18, 11, 11},
    {19, 15, 3},  {20, 15, 3},  {21, 16, 1},
};

}  // namespace

void draw_frame(CallerTerminal& terminal) {
  // An empty write sets the water colour, which the sea rows below then use without setting their
  // own.
  colour_write(terminal, colour::water, "");
  std::string sea;
  // Each medium glyph fills one three-column cell, so 15 of them make the 45-column row.
  for (int cell = 0; cell < Grid::size; ++cell) sea += terminal.screen.medium_glyph;
  for (int row = grid_first_screen_row; row <= grid_last_screen_row; ++row) {
    cursor_move(terminal, Row{row}, Column{grid_left_column});
    write_line(terminal, sea);
  }
  write_at(terminal, Row{credit_row}, Column{grid_left_column}, colour::credit, credit_line);
  write_line(terminal);
}

void show_own_fleet(CallerTerminal& terminal, GameState& game) {
  game.display_name = terminal.facts.player_name;
  // Zero marks that no opponent is selected.
  game.selected_opponent = 0;
  game.grid = decode_grid(read_fleet(terminal.platform.files(), game.callers_record).grid_string);
  draw_fleet(terminal, game, true);
  draw_caption(terminal, game, true);
}

void show_opponent_fleet(CallerTerminal& terminal, GameState& game, int record) {
  game.selected_opponent = record;
  // Reset before the count so that hits from a record shown earlier are not added in.
  game.target_hit_count = 0;
  Fleet fleet = read_fleet(terminal.platform.files(), record);
  game.display_name = printable_text(fleet.name_field);
  game.grid = decode_grid(fleet.grid_string);
  // A copy of the grid exactly as it was read from the record.
  game.target_grid_on_file = game.grid;
  for (Cell code : game.grid.cells)
    if (code == Cell::hit) ++game.target_hit_count;
  draw_fleet(terminal, game, false);
  // Choosing the caller's own record still hides its ships, but the caption reads "Player: " when
  // the trimmed, upper-cased name equals the caller's name.
  draw_caption(terminal, game, upper_case(trim(game.display_name)) == terminal.facts.player_name);
}

void draw_caption(CallerTerminal& terminal, GameState& game, bool own_fleet) {
  std::string word = own_fleet ? "Player: " : "Opponent: ";
  write_at(terminal, Row{caption_row}, Column{grid_left_column}, colour::caption_word, word);
  // Padded to the block's width so that a shorter caption covers a longer one.
  colour_write(terminal, colour::caption_name,
               pad_right(game.display_name, right_block_width - word.size()));
  write_line(terminal);
}

void redraw_cursor_cell(CallerTerminal& terminal, GameState& game) {
  move_to_cell(terminal, game.cursor_row, game.cursor_column);
  Cell code = game.grid.at(game.cursor_row, game.cursor_column);
  // Water and ship codes write nothing here, so that cell keeps whatever is already on screen.
  if (code == Cell::hit || code == Cell::miss) draw_cell_glyph(terminal, code, false);
  write_line(terminal);
}

void redraw_changed_cells(CallerTerminal& terminal, GameState& game, const Grid& shown) {
  // The opponent's view draws a ship as water.
  auto look = [](Cell code) {
    // An unhit ship and water look alike, so a cell that turns from water to ship, or back, needs
    // no redraw.
    return code == Cell::hit || code == Cell::miss ? code : Cell::water;
  };
  for (int row = 1; row <= Grid::size; ++row) {
    for (int column = 1; column <= Grid::size; ++column) {
      Cell code = game.grid.at(row, column);
      bool cursor_cell = row == game.cursor_row && column == game.cursor_column;
      // The cursor cell is skipped so that its cursor glyph is not overwritten.
      if (cursor_cell || look(code) == look(shown.at(row, column))) continue;
      move_to_cell(terminal, row, column);
      if (code == Cell::hit || code == Cell::miss)
        draw_cell_glyph(terminal, code, false);
      else
        colour_write(terminal, colour::water, terminal.screen.medium_glyph);
      write_line(terminal);
    }
  }
}

void draw_cursor(CallerTerminal& terminal, GameState& game) {
  // Before the first drawing of a visit there is no previous position to restore.
  if (game.previous_cursor_screen_row != 0) {
    // Inverts screen_row_of and screen_column_of: a saved screen column of 38 gives (38 - 32) / 3
    // = 2, and a screen row of 6 gives grid row 2.
    int row = game.previous_cursor_screen_row - 4;
    int column = (game.previous_cursor_screen_column - 32) / 3;
    cursor_move(terminal, Row{game.previous_cursor_screen_row},
                Column{game.previous_cursor_screen_column});
    Cell code = game.grid.at(row, column);
    bool ships_visible = game.cursor_phase == CursorPhase::placement;
    // Ships show only in the placement phase; while targeting, an unhit ship is put back as water.
    if (code == Cell::water || (code == Cell::ship && !ships_visible))
      colour_write(terminal, colour::water, terminal.screen.medium_glyph);
    else
      draw_cell_glyph(terminal, code, true);
    write_line(terminal);
  }
  int screen_row = screen_row_of(game.cursor_row);
  int screen_column = screen_column_of(game.cursor_column);
  cursor_move(terminal, Row{screen_row}, Column{screen_column});
  colour_write(terminal, colour::cursor, terminal.screen.solid_glyph);
  write_line(terminal);
  // Stored as screen positions, which the restore at the top turns back into grid cells on the
  // next call.
  game.previous_cursor_screen_row = screen_row;
  game.previous_cursor_screen_column = screen_column;
}

void draw_direction_legend(CallerTerminal& terminal) {
  // Blanks columns 3 to 25 of rows 3 to 20 before the picture is drawn over them.
  for (int row = 3; row <= 20; ++row) {
    cursor_move(terminal, Row{row}, Column{3});
    write_line(terminal, blanks(23));
  }
  for (const PictureRow& line : direction_picture()) {
    cursor_move(terminal, Row{line.row}, Column{line.column});
    for (const Segment& segment : line.segments)
      colour_write(terminal, segment.colour, segment.text);
  }
  write_line(terminal);
}

void clear_direction_legend(CallerTerminal& terminal) {
  for (const Span& span : legend_spans) {
    cursor_move(terminal, Row{span.row}, Column{span.column});
    write_line(terminal, blanks(span.width));
  }
}

}  // namespace korvane
