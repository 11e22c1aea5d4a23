// The twenty colour codes, the colour table, colour writes, the cursor move and the
// screen clear, kept in step on the console and the caller's terminal.
#pragma once

#include <string_view>

#include "platform/dos_colour.h"
#include "platform/screen_position.h"
#include "terminal/caller_terminal.h"

namespace korvane {

// The twenty colour codes, named by what the console shows: the foreground on black, or
// the foreground on the background named.
enum class Colour {
  blue = 1,
  green,
  cyan,
  red,
  magenta,
  brown,
  light_grey,
  dark_grey,
  light_blue,
  blue_on_cyan,
  black_on_cyan,
  light_green,
  light_cyan,
  light_red,
  light_magenta,
  yellow,
  bright_white,
  black_on_red,
  black_on_white,
  blinking_light_red,  // followed at once by bright white
};

// The console colour of colour code 1 to 20.
ConsoleColour console_colour_of(int code);

// Fills the colour table with the ANSI sequences, or with empty texts (mono).
void colour_filling(CallerScreen& screen);
void mono_filling(CallerScreen& screen);

// Writes text in the colour without a line end; with no text it only sets the colour.
void colour_write(CallerTerminal& terminal, Colour colour, std::string_view text = {});
// Moves the cursor on both screens.
void cursor_move(CallerTerminal& terminal, Row row, Column column);
// cursor_move, then colour_write of text.
void write_at(CallerTerminal& terminal, Row row, Column column, Colour colour,
              std::string_view text);
// Clears both screens and homes both cursors. The caller gets a form feed, followed by
// ESC [2J ESC [H unless the caller is MONO in code page 437.
void screen_clear(CallerTerminal& terminal);

}  // namespace korvane
