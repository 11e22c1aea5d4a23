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
#include "terminal/door_terminal.h"
#include "terminal/input.h"
#include "terminal/writer.h"

namespace korvane {

namespace {

// The colour filling always loads first, and the mono filling then replaces it only when the
// graphics drop line is exactly "MONO".
void load_colours(CallerScreen& screen, const VisitFacts& facts) {
  colour_filling(screen);
  if (facts.drop_lines[drop_line::graphics] == "MONO") mono_filling(screen);
}

// Blanks rows first to last inclusive with 33 spaces from column 1; 1 to 8 clears eight rows.
void clear_left_rows(CallerTerminal& terminal, int first, int last) {
  for (int row = first; row <= last; ++row) {
    cursor_move(terminal, Row{row}, Column{1});
    write_line(terminal, std::string(33, ' '));
  }
}

// A zero record number means no score record carries the caller's name, so one is appended before
// the score is read.
void find_score(CallerTerminal& terminal, GameState& game) {
  game.score_record = find_score_record(terminal.platform.files(), terminal.facts);
  if (game.score_record == 0) append_score_record(terminal.platform.files(), terminal.facts, game);
  read_score(terminal.platform.files(), game);
}

// A new player whose cut name another caller's fleet already sails under is stored under
// a distinct name: the caller sees both before the game goes on.
void tell_distinct_name(CallerTerminal& terminal, const std::string& cut_name) {
  // Names are compared trimmed; if storing the fleet left the name as it was, nothing is shown. In
  // the test, "ABC_BARTHOLOMEW_JONE" stored as "ABC_BARTHOLOMEW_JO~2" differs, so both names are
  // shown.
  if (trim(cut_name) == trim(terminal.facts.player_name)) return;
  write_at(terminal, Row{1}, Column{1}, Colour::light_red, "Another Captain Sails As");
  write_at(terminal, Row{2}, Column{3}, Colour::yellow, trim(cut_name));
  write_at(terminal, Row{4}, Column{1}, Colour::light_red, "Your Fleet Sails As");
  write_at(terminal, Row{5}, Column{3}, Colour::yellow, trim(terminal.facts.player_name));
  cursor_move(terminal, Row{7}, Column{1});
  enter_pause(terminal);
  clear_left_rows(terminal, 1, 8);
}

void write_ruin_message(CallerTerminal& terminal) {
  cursor_move(terminal, Row{4}, Column{1});
  colour_write(terminal, Colour::bright_white, ">*> Your Fleet Is In Ruins <*<");
  write_line(terminal);
  write_blank_line(terminal);
  colour_write(terminal, Colour::light_red, "The Battle May Have Been Lost,");
  write_line(terminal);
  write_line(terminal, "But The War Still Rages On!");
  write_blank_line(terminal);
  colour_write(terminal, Colour::brown, "You Have Two Choices:");
  write_line(terminal);
  write_blank_line(terminal);
  write_line(terminal, "  [1] Raise A New Fleet");
  write_line(terminal, "  [2] Retire In Disgrace");
  write_blank_line(terminal);
}

// The own destroyed fleet and the choice between a new fleet and retiring.
void ruined_fleet_screen(CallerTerminal& terminal, GameState& game, VisitFacts& facts) {
  save_score_and_show(terminal, game);
  show_opponent_fleet(terminal, game, game.callers_record);
  // The opponent selection is reset after the own fleet has been drawn.
  game.selected_opponent = 0;
  write_ruin_message(terminal);
  for (;;) {
    write_at(terminal, Row{14}, Column{1}, Colour::bright_white, std::string(34, ' '));
    write_at(terminal, Row{14}, Column{1}, Colour::yellow, "Your Decision: ");
    colour_write(terminal, Colour::light_cyan, "");
    // Only "1" leaves the loop; "2" shows the top ten, and every other key redraws the prompt on
    // the freshly blanked row 14.
    std::string key = read_upper(terminal, input_mode::single_key);
    if (key == "2") show_top_ten(terminal);
    if (key == "1") break;
  }
  // Rows 1 to 14 hold the message and the prompt; the legend does not cover columns 1
  // and 2 of all of them.
  for (int row = 1; row <= 14; ++row)
    write_at(terminal, Row{row}, Column{1}, Colour::bright_white, std::string(33, ' '));
  draw_frame(terminal);
  // fleet_just_placed is not set on this path, so the daily step still shows the newly placed own
  // fleet.
  place_fleet(terminal, game, facts);
}

void daily_step(CallerTerminal& terminal, GameState& game) {
  // The cursor is switched to targeting before the refresh, so the rest of the visit aims at
  // opponents.
  game.cursor_phase = CursorPhase::targeting;
  clear_direction_legend(terminal);
  daily_refresh(terminal.platform.files(), terminal.facts, game);
  save_score_and_show(terminal, game);
  // A fleet placed earlier in this visit is not shown again. The flag is cleared so that it skips
  // the display only once.
  if (game.fleet_just_placed)
    game.fleet_just_placed = false;
  else
    show_own_fleet(terminal, game);
}

}  // namespace

void enter_game(DoorState& door) {
  DoorTerminal door_terminal(door);
  CallerTerminal& terminal = door_terminal.terminal();
  GameState& game = door.game;
  // Colours load before anything is drawn, because the title screen and the frame already use
  // them.
  load_colours(door.screen, door.facts);
  read_configuration(door.platform.files(), door.facts, game);
  show_title_screen(terminal);
  screen_clear(terminal);
  draw_main_banner(terminal);
  draw_frame(terminal);
  game.cursor_row = 1;
  game.cursor_column = 1;
  draw_cursor(terminal, game);

  game.player_count = read_player_count(terminal.platform.files());
  game.callers_record = find_player(door.platform, door.facts);
  // Record 0 means no stored fleet was found for the caller, who then places one. The name is
  // copied first because storing it may replace facts.player_name with a distinct name.
  if (game.callers_record == 0) {
    const std::string cut_name = terminal.facts.player_name;
    game.fleet_just_placed = true;
    place_fleet(terminal, game, door.facts);
    clear_left_rows(terminal, 1, 8);
    tell_distinct_name(terminal, cut_name);
  } else {
    clear_left_rows(terminal, 1, 8);
  }
  // A fleet counts as ruined once its hits reach Grid::fleet_cells. In the tests, the grid with
  // every ship cell hit is ruined, while the one with 16 hits is still afloat.
  game.fleet_ruined =
      read_fleet(terminal.platform.files(), game.callers_record).hit_count >= Grid::fleet_cells;
  find_score(terminal, game);
  if (game.fleet_ruined) ruined_fleet_screen(terminal, game, door.facts);

  daily_step(terminal, game);
  // The loop has no exit, which matches the [[noreturn]] declaration. Each pass chooses an
  // opponent and fires at it.
  for (;;) target_fleet(terminal, game, choose_opponent(terminal, game));
}

}  // namespace korvane
