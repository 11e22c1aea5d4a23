// The sysop's hot keys (drop to DOS, time keys, return to the BBS) and the status bar on
// rows 24 and 25 of the local console.
#include "sysop/sysop_keys.h"

#include <algorithm>
#include <cmath>
#include <functional>
#include <string>

#include "core/text.h"
#include "exits/exit_paths.h"
#include "sysop/chat.h"
#include "terminal/colour.h"
#include "terminal/door_terminal.h"
#include "terminal/supervision.h"
#include "terminal/writer.h"

namespace korvane {

namespace {

using Handler = void (*)(CallerTerminal&);

struct HotKeyRow {
  HotKeys::Trigger trigger;
  Handler handler;  // nullptr: armed, but pressing it does nothing
  bool remote_only = false;  // the chat needs a caller on the line
};

// Shift-state bits: 8 Alt, 32 Num Lock on, 128 a key of the separate cursor block. A
// combination matches only its exact shift state, so Alt+D with Caps Lock is no hot key.
constexpr std::uint8_t alt = 8, num_lock = 32, cursor_block = 128;

const HotKeyRow hot_key_table[] = {
    {HotKeys::combination(alt, scan::alt_d), drop_to_dos},
    {HotKeys::combination(alt | num_lock, scan::alt_d), drop_to_dos},
    {HotKeys::combination(cursor_block, scan::up), add_time},
    {HotKeys::combination(cursor_block, scan::down), remove_time},
    {HotKeys::combination(cursor_block | num_lock, scan::up), add_time},
    {HotKeys::combination(cursor_block | num_lock, scan::down), remove_time},
    {HotKeys::combination(0, scan::up), add_time},  // keypad 8 with Num Lock off
    {HotKeys::combination(0, scan::down), remove_time},  // keypad 2 with Num Lock off
    {HotKeys::function(scan::f2), nullptr},
    {HotKeys::function(scan::f7), sysop_chat, true},
    {HotKeys::function(scan::f10), sysop_return},
};

constexpr int time_key_seconds = 300;
constexpr ConsoleColour bar_colour{DosColour::blue, DosColour::bright_white};

// INT(x / 2) for the centring columns, never left of column 1.
int centred_column(int width, std::size_t length) {
  const int column = static_cast<int>(std::floor((width - static_cast<double>(length)) / 2));
  return std::max(column, 1);
}

}  // namespace

void set_up_hot_keys(DoorState& door) {
  HotKeys& keys = door.platform.hot_keys();
  for (const HotKeyRow& row : hot_key_table) {
    std::function<void()> action;
    if (row.handler) {
      action = [&door, handler = row.handler] {
        DoorTerminal door_terminal(door);
        handler(door_terminal.terminal());
      };
    }
    keys.bind(row.trigger, std::move(action));
    keys.arm(row.trigger, !(row.remote_only && door.facts.local_mode));
  }
  keys.set_soft_key(scan::f8, std::string(1, '\x1b'));
}

void add_time(CallerTerminal& terminal) {
  terminal.clock.deadline += time_key_seconds;
  time_left_field(terminal.platform, terminal.clock);
}

void remove_time(CallerTerminal& terminal) {
  terminal.clock.deadline -= time_key_seconds;
  time_left_field(terminal.platform, terminal.clock);
}

void drop_to_dos(CallerTerminal& terminal) {
  ConsoleModel& console = terminal.platform.console();
  write_line(terminal, "");
  write_line(terminal, "");
  colour_write(terminal, Colour::yellow, "Sysop has dropped to DOS.  Please wait...");
  write_line(terminal);

  console.clear();
  console.move_to(Row{1}, Column{centred_column(54, terminal.facts.title_text.size())});
  console.set_colour({DosColour::yellow, DosColour::blue});
  console.print(" Type");
  console.set_colour({DosColour::bright_white, DosColour::blue});
  console.print(" EXIT ");
  console.set_colour({DosColour::yellow, DosColour::blue});
  console.print_line("to return to " + terminal.facts.title_text + " ");

  terminal.platform.run_shell();

  console.set_colour({DosColour::yellow, DosColour::black});
  console.clear();
  draw_status_bar(terminal);
  carrier_check(terminal);  // the caller may have hung up while the sysop was away

  write_line(terminal, "");
  colour_write(terminal, Colour::yellow, "Sysop has returned from DOS, You may now resume...");
  write_line(terminal);
  write_blank_line(terminal);
  terminal.screen.line_counter = 0;
}

void draw_status_bar(CallerTerminal& terminal) {
  ConsoleModel& console = terminal.platform.console();
  const std::string bar_row(79, ' ');
  screen_clear(terminal);
  console.set_scroll_region(Row{25});

  console.move_to(Row{24}, Column{1});
  console.show_cursor(false);
  console.set_colour(bar_colour);
  console.print(bar_row);
  terminal.clock.minutes_left_text =
      number_text(static_cast<double>(minutes_left(terminal.platform, terminal.clock)));
  int title_column = centred_column(79, terminal.facts.title_text.size());
  console.move_to(Row{24}, Column{2});
  console.print(terminal.facts.player_name);
  if (console.column() > title_column) title_column = console.column() + 1;
  console.tab_to(Column{title_column});
  console.print(terminal.facts.title_text);
  console.tab_to(Column{60});
  console.print("(" + terminal.facts.rate_text + ")");
  console.tab_to(Column{76});
  console.print_line(terminal.clock.minutes_left_text + " ");

  console.move_to(Row{25}, Column{1});
  console.set_colour(bar_colour);
  console.print(bar_row);
  console.move_to(Row{25}, Column{2});
  console.print("[Alt-D]=Drop to DOS");
  console.move_to(Row{25}, Column{24});
  console.print("[F10]=Return to BBS    ");
  console.move_to(Row{25}, Column{49});
  console.print("[F7]=Chat On");
  console.move_to(Row{25}, Column{63});
  console.print(std::string(18, ' '));  // to column 80; the last cell of row 25 must not scroll
  console.move_to(Row{24}, Column{80});
  console.print(" ");
  console.set_scroll_region(Row{23});

  // The row of yellow blanks goes to the top of the text window on both screens, and the
  // console takes the text colour of that code again, which the bar colour replaced.
  console.move_to(Row{1}, Column{1});
  console.set_colour({DosColour::yellow, DosColour::black});
  colour_write(terminal, Colour::yellow, bar_row);
  write_line(terminal);
  console.move_to(Row{1}, Column{1});
  console.show_cursor(true);
}

}  // namespace korvane
