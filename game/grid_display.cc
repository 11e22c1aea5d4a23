// Drawing fleets on the grid, the grid cursor and the direction keypad legend.
#include "game/grid_display.h"

#include <string>
#include <string_view>
#include <vector>

#include "core/text.h"
#include "game/keypad.h"
#include "platform/cp437.h"
#include "screens/top_ten.h"
#include "store/player_file.h"
#include "terminal/colour.h"
#include "terminal/input.h"
#include "terminal/writer.h"

namespace korvane {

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

constexpr int grid_first_screen_row = 5;
constexpr int grid_last_screen_row = 19;
constexpr int grid_left_column = 35;
constexpr int credit_row = 20;
constexpr int caption_row = 21;
constexpr int right_block_width = 45;

void move_to_cell(DoorState& door, int row, int column) {
  cursor_move(door, Row{screen_row_of(row)}, Column{screen_column_of(column)});
}

// Writes a cell's glyph for the owner's view (ships shown) or the opponent's view.
void draw_cell_glyph(DoorState& door, int code, bool ships_visible) {
  switch (code) {
    case Grid::ship:
      if (ships_visible) colour_write(door, colour::ship, door.screen.solid_glyph);
      break;
    case Grid::miss:
      colour_write(door, colour::miss, door.screen.light_glyph);
      break;
    case Grid::hit:
      colour_write(door, colour::hit, door.screen.solid_glyph);
      break;
    default:
      break;
  }
}

void draw_fleet(DoorState& door, bool ships_visible) {
  for (int row = 1; row <= Grid::size; ++row) {
    for (int column = 1; column <= Grid::size; ++column) {
      move_to_cell(door, row, column);
      draw_cell_glyph(door, door.game.grid.at(row, column), ships_visible);
      write_line(door);
    }
  }
}

void wrap(int& coordinate) {
  if (coordinate < 1) coordinate = Grid::size;
  if (coordinate > Grid::size) coordinate = 1;
}

bool bonus_applies(const DoorState& door) {
  return !door.facts.bonus_name.empty() &&
         door.facts.player_name == upper_case(door.facts.bonus_name);
}

// One piece of a keypad picture: text in a colour.
struct Segment {
  Colour colour;
  std::string text;
};
struct PictureRow {
  int row;
  int column;
  std::vector<Segment> segments;
};

std::string blanks(int count) { return std::string(static_cast<std::size_t>(count), ' '); }

const std::string up_arrow = "\x18";
const std::string down_arrow = "\x19";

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
constexpr Span legend_spans[] = {
    {9, 16, 1},   {10, 15, 3},  {11, 15, 3},  {12, 11, 11}, {13, 13, 7},
    {14, 10, 13}, {15, 8, 17},  {16, 10, 13}, {17, 13, 7},  {18, 11, 11},
    {19, 15, 3},  {20, 15, 3},  {21, 16, 1},
};

}  // namespace

void draw_frame(DoorState& door) {
  colour_write(door, colour::water, "");
  std::string sea;
  for (int cell = 0; cell < Grid::size; ++cell) sea += door.screen.medium_glyph;
  for (int row = grid_first_screen_row; row <= grid_last_screen_row; ++row) {
    cursor_move(door, Row{row}, Column{grid_left_column});
    write_line(door, sea);
  }
  write_at(door, Row{credit_row}, Column{grid_left_column}, colour::credit, credit_line);
  write_line(door);
}

void show_own_fleet(DoorState& door) {
  door.game.display_name = door.facts.player_name;
  door.game.selected_opponent = 0;
  door.game.grid =
      decode_grid(read_fleet(door.platform.files(), door.game.callers_record).grid_string);
  draw_fleet(door, true);
  draw_caption(door, true);
}

void show_opponent_fleet(DoorState& door, int record) {
  door.game.selected_opponent = record;
  door.game.target_hit_count = 0;
  Fleet fleet = read_fleet(door.platform.files(), record);
  door.game.display_name = printable_text(fleet.name_field);
  door.game.grid = decode_grid(fleet.grid_string);
  door.game.target_grid_on_file = door.game.grid;
  for (int code : door.game.grid.cells)
    if (code == Grid::hit) ++door.game.target_hit_count;
  draw_fleet(door, false);
  draw_caption(door, upper_case(trim(door.game.display_name)) == door.facts.player_name);
}

void draw_caption(DoorState& door, bool own_fleet) {
  std::string word = own_fleet ? "Player: " : "Opponent: ";
  write_at(door, Row{caption_row}, Column{grid_left_column}, colour::caption_word, word);
  // Padded to the block's width so that a shorter caption covers a longer one.
  colour_write(door, colour::caption_name,
               pad_right(door.game.display_name, right_block_width - word.size()));
  write_line(door);
}

void redraw_cursor_cell(DoorState& door) {
  move_to_cell(door, door.game.cursor_row, door.game.cursor_column);
  int code = door.game.grid.at(door.game.cursor_row, door.game.cursor_column);
  if (code == Grid::hit || code == Grid::miss) draw_cell_glyph(door, code, false);
  write_line(door);
}

void redraw_changed_cells(DoorState& door, const Grid& shown) {
  // The opponent's view draws a ship as water.
  auto look = [](int code) { return code == Grid::hit || code == Grid::miss ? code : Grid::water; };
  for (int row = 1; row <= Grid::size; ++row) {
    for (int column = 1; column <= Grid::size; ++column) {
      int code = door.game.grid.at(row, column);
      bool cursor_cell = row == door.game.cursor_row && column == door.game.cursor_column;
      if (cursor_cell || look(code) == look(shown.at(row, column))) continue;
      move_to_cell(door, row, column);
      if (code == Grid::hit || code == Grid::miss)
        draw_cell_glyph(door, code, false);
      else
        colour_write(door, colour::water, door.screen.medium_glyph);
      write_line(door);
    }
  }
}

void draw_cursor(DoorState& door) {
  // Before the first drawing of a visit there is no previous position to restore.
  if (door.game.previous_cursor_screen_row != 0) {
    int row = door.game.previous_cursor_screen_row - 4;
    int column = (door.game.previous_cursor_screen_column - 32) / 3;
    cursor_move(door, Row{door.game.previous_cursor_screen_row},
                Column{door.game.previous_cursor_screen_column});
    int code = door.game.grid.at(row, column);
    bool ships_visible = door.game.cursor_phase == CursorPhase::placement;
    if (code == Grid::water || (code == Grid::ship && !ships_visible))
      colour_write(door, colour::water, door.screen.medium_glyph);
    else
      draw_cell_glyph(door, code, true);
    write_line(door);
  }
  int screen_row = screen_row_of(door.game.cursor_row);
  int screen_column = screen_column_of(door.game.cursor_column);
  cursor_move(door, Row{screen_row}, Column{screen_column});
  colour_write(door, colour::cursor, door.screen.solid_glyph);
  write_line(door);
  door.game.previous_cursor_screen_row = screen_row;
  door.game.previous_cursor_screen_column = screen_column;
}

CursorResult run_grid_cursor(DoorState& door) {
  for (;;) {
    std::string key = read_upper(door, input_mode::single_key);
    if (key == "A" && door.game.abort_enabled) {
      door.game.abort_enabled = false;
      return CursorResult::aborted;
    }
    if (key == "~" && bonus_applies(door)) {
      door.game.shots_left_today = 50;
      continue;
    }
    if (key == "!") show_top_ten(door);
    if (key == "5") return CursorResult::chosen;
    double value = numeric_value(key);
    if (value < 1 || value > 9) continue;
    GridStep step = keypad_step(key);
    door.game.cursor_row += step.rows;
    door.game.cursor_column += step.columns;
    wrap(door.game.cursor_row);
    wrap(door.game.cursor_column);
    draw_cursor(door);
  }
}

void draw_direction_legend(DoorState& door) {
  for (int row = 3; row <= 20; ++row) {
    cursor_move(door, Row{row}, Column{3});
    write_line(door, blanks(23));
  }
  for (const PictureRow& line : direction_picture()) {
    cursor_move(door, Row{line.row}, Column{line.column});
    for (const Segment& segment : line.segments) colour_write(door, segment.colour, segment.text);
  }
  write_line(door);
}

void clear_direction_legend(DoorState& door) {
  for (const Span& span : legend_spans) {
    cursor_move(door, Row{span.row}, Column{span.column});
    write_line(door, blanks(span.width));
  }
}

}  // namespace korvane
