// The twenty colour codes with their console colours and ANSI sequences; colour writes,
// the cursor move and the screen clear on both screens.
#include "terminal/colour.h"

#include <array>
#include <string>

#include "platform/door_error.h"
#include "terminal/writer.h"

namespace korvane {

namespace {

struct ColourRow {
  ConsoleColour console;
  const char* sequence;  // sent after the reset ESC "[0m" (codes 1 to 19)
};

// Index 0 is unused; codes 1 to 20.
constexpr std::array<ColourRow, 21> colours{{
    {{DosColour::black, DosColour::black}, ""},
    {{DosColour::blue, DosColour::black}, "[0;34;40m"},
    {{DosColour::green, DosColour::black}, "[0;32;40m"},
    {{DosColour::cyan, DosColour::black}, "[0;36;40m"},
    {{DosColour::red, DosColour::black}, "[0;31;40m"},
    {{DosColour::magenta, DosColour::black}, "[0;35;40m"},
    {{DosColour::brown, DosColour::black}, "[0;33;40m"},
    {{DosColour::light_grey, DosColour::black}, "[0;37;40m"},
    {{DosColour::dark_grey, DosColour::black}, "[1;30;40m"},
    {{DosColour::light_blue, DosColour::black}, "[1;34;40m"},
    {{DosColour::blue, DosColour::cyan}, "[0;34;46m"},
    {{DosColour::black, DosColour::cyan}, "[0;30;46m"},
    {{DosColour::light_green, DosColour::black}, "[1;32;40m"},
    {{DosColour::light_cyan, DosColour::black}, "[1;36;40m"},
    {{DosColour::light_red, DosColour::black}, "[1;31;40m"},
    {{DosColour::light_magenta, DosColour::black}, "[1;35;40m"},
    {{DosColour::yellow, DosColour::black}, "[1;33;40m"},
    {{DosColour::bright_white, DosColour::black}, "[1;37;40m"},
    {{DosColour::black, DosColour::red}, "[0;30;41m"},
    {{DosColour::black, DosColour::light_grey}, "[0;30;47m"},
    // Blinking: "[5m" instead of the reset in front.
    {{DosColour::light_red, DosColour::black, true}, "[1;31;0m"},
}};

constexpr int blinking = static_cast<int>(Colour::blinking_light_red);
constexpr char escape = 27;

// What the caller's line gets after the form feed of a screen clear: ESC [2J ESC [H, which
// clear a terminal that takes a form feed for a line feed (xterm, PuTTY, behind a BBS that
// converts code page 437 or not), for every caller who gets ANSI output: a COLOR caller,
// and a caller whose terminal speaks UTF-8, which is such a terminal whatever its
// graphics mode. A MONO caller in code page 437 may have no ANSI terminal: a bare form
// feed.
std::string_view clear_after_form_feed(const CallerTerminal& terminal) {
  const bool ansi =
      terminal.facts.drop_lines[drop_line::graphics] != "MONO" ||
      terminal.facts.caller_charset == CallerCharset::Kind::utf8;
  return ansi ? "\x1b[2J\x1b[H" : "";
}

void check_code(int code) {
  if (code < 1 || code > 20) throw DoorError(error_number::illegal_function_call);
}

}  // namespace

ConsoleColour console_colour_of(int code) {
  check_code(code);
  return colours[code].console;
}

void colour_filling(CallerScreen& screen) {
  for (int code = 1; code <= 20; ++code) {
    std::string lead = code == blinking ? std::string{escape} + "[5m"
                                        : std::string{escape} + "[0m";
    screen.colour_table[code] = lead + escape + colours[code].sequence;
  }
}

void mono_filling(CallerScreen& screen) {
  for (int code = 1; code <= 20; ++code) screen.colour_table[code].clear();
}

void colour_write(CallerTerminal& terminal, Colour colour, std::string_view text) {
  const int code = static_cast<int>(colour);
  check_code(code);
  // An unchanged colour is neither set again nor sent again.
  if (terminal.screen.current_colour != code) {
    terminal.screen.current_colour = code;
    terminal.platform.console().set_colour(colours[code].console);
    terminal.screen.pending_colour = terminal.screen.colour_table[code];
  }
  write_text(terminal, text);
  // Blinking text is followed at once by a return to bright white on both screens.
  if (colour == Colour::blinking_light_red) colour_write(terminal, Colour::bright_white);
}

void cursor_move(CallerTerminal& terminal, Row row, Column column) {
  terminal.screen.pending_colour = std::string{escape} + "[" + std::to_string(row.value) + ";" +
                               std::to_string(column.value) + "H";
  write_text(terminal, "");
  terminal.platform.console().move_to(row, column);
}

void write_at(CallerTerminal& terminal, Row row, Column column, Colour colour,
              std::string_view text) {
  cursor_move(terminal, Row{row}, Column{column});
  colour_write(terminal, colour, text);
}

void screen_clear(CallerTerminal& terminal) {
  constexpr char form_feed = 12;
  write_text(terminal, std::string{form_feed});
  // The clear and home sequences go to the caller alone, as the pending colour of the
  // line end.
  terminal.screen.pending_colour = clear_after_form_feed(terminal);
  write_line(terminal);
  cursor_move(terminal, Row{1}, Column{1});
  terminal.platform.console().move_to(Row{1}, Column{1});
}

}  // namespace korvane
