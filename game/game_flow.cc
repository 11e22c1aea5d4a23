// The game flow of a visit: main screen, the caller's fleet found or placed, a ruined
// fleet, the daily step, then choosing and firing until the caller leaves.
#include "game/game_flow.h"

#include <string>

#include "core/configuration.h"
#include "core/text.h"
#include "game/grid_display.h"
#include "game/main_screen.h"
#include "game/opponents.h"
#include "game/placement.h"
#include "game/targeting.h"
#include "screens/title_screen.h"
#include "screens/top_ten.h"
#include "store/player_file.h"
#include "store/score_file.h"
#include "terminal/colour.h"
#include "terminal/input.h"
#include "terminal/writer.h"

namespace korvane {

namespace {

void load_colours(DoorState& door) {
  colour_filling(door.screen);
  if (door.facts.drop_lines[drop_line::graphics] == "MONO") mono_filling(door.screen);
}

void clear_left_rows(DoorState& door, int first, int last) {
  for (int row = first; row <= last; ++row) {
    cursor_move(door, Row{row}, Column{1});
    write_line(door, std::string(33, ' '));
  }
}

void find_score(DoorState& door) {
  door.game.score_record = find_score_record(door.platform.files(), door.facts);
  if (door.game.score_record == 0)
    append_score_record(door.platform.files(), door.facts, door.game);
  read_score(door.platform.files(), door.game);
}

// A new player whose cut name another caller's fleet already sails under is stored under
// a distinct name: the caller sees both before the game goes on.
void tell_distinct_name(DoorState& door, const std::string& cut_name) {
  if (trim(cut_name) == trim(door.facts.player_name)) return;
  write_at(door, Row{1}, Column{1}, Colour::light_red, "Another Captain Sails As");
  write_at(door, Row{2}, Column{3}, Colour::yellow, trim(cut_name));
  write_at(door, Row{4}, Column{1}, Colour::light_red, "Your Fleet Sails As");
  write_at(door, Row{5}, Column{3}, Colour::yellow, trim(door.facts.player_name));
  cursor_move(door, Row{7}, Column{1});
  enter_pause(door);
  clear_left_rows(door, 1, 8);
}

void write_ruin_message(DoorState& door) {
  cursor_move(door, Row{4}, Column{1});
  colour_write(door, Colour::bright_white, ">*> Your Fleet Is In Ruins <*<");
  write_line(door);
  write_blank_line(door);
  colour_write(door, Colour::light_red, "The Battle May Have Been Lost,");
  write_line(door);
  write_line(door, "But The War Still Rages On!");
  write_blank_line(door);
  colour_write(door, Colour::brown, "You Have Two Choices:");
  write_line(door);
  write_blank_line(door);
  write_line(door, "  [1] Raise A New Fleet");
  write_line(door, "  [2] Retire In Disgrace");
  write_blank_line(door);
}

// The own destroyed fleet and the choice between a new fleet and retiring.
void ruined_fleet_screen(DoorState& door) {
  save_score(door);
  show_opponent_fleet(door, door.game.callers_record);
  door.game.selected_opponent = 0;
  write_ruin_message(door);
  for (;;) {
    write_at(door, Row{14}, Column{1}, Colour::bright_white, std::string(34, ' '));
    write_at(door, Row{14}, Column{1}, Colour::yellow, "Your Decision: ");
    colour_write(door, Colour::light_cyan, "");
    std::string key = read_upper(door, input_mode::single_key);
    if (key == "2") show_top_ten(door);
    if (key == "1") break;
  }
  // Rows 1 to 14 hold the message and the prompt; the legend does not cover columns 1
  // and 2 of all of them.
  for (int row = 1; row <= 14; ++row)
    write_at(door, Row{row}, Column{1}, Colour::bright_white, std::string(33, ' '));
  draw_frame(door);
  place_fleet(door);
}

void daily_step(DoorState& door) {
  door.game.cursor_phase = CursorPhase::targeting;
  clear_direction_legend(door);
  daily_refresh(door.platform.files(), door.facts, door.game);
  save_score(door);
  if (door.game.fleet_just_placed)
    door.game.fleet_just_placed = false;
  else
    show_own_fleet(door);
}

}  // namespace

void enter_game(DoorState& door) {
  load_colours(door);
  read_configuration(door.platform.files(), door.facts, door.game);
  show_title_screen(door);
  screen_clear(door);
  draw_main_banner(door);
  draw_frame(door);
  door.game.cursor_row = 1;
  door.game.cursor_column = 1;
  draw_cursor(door);

  door.game.player_count = read_player_count(door.platform.files());
  door.game.callers_record = find_player(door.platform, door.facts);
  if (door.game.callers_record == 0) {
    const std::string cut_name = door.facts.player_name;
    door.game.fleet_just_placed = true;
    place_fleet(door);
    clear_left_rows(door, 1, 8);
    tell_distinct_name(door, cut_name);
  } else {
    clear_left_rows(door, 1, 8);
  }
  door.game.fleet_ruined =
      read_fleet(door.platform.files(), door.game.callers_record).hit_count >= Grid::fleet_cells;
  find_score(door);
  if (door.game.fleet_ruined) ruined_fleet_screen(door);

  daily_step(door);
  for (;;) target_fleet(door, choose_opponent(door));
}

}  // namespace korvane
