// The twenty colour codes, the colour table, colour writes, the cursor move and the
// screen clear, kept in step on the console and the caller's terminal.
#pragma once

#include <string_view>

#include "core/door_state.h"

namespace korvane {

struct ConsoleColour {
  int foreground;
  int background;
};

// The console colour of colour code 1 to 20.
ConsoleColour console_colour_of(int code);

// Fills the colour table with the ANSI sequences, or with empty texts (mono).
void colour_filling(DoorState& door);
void mono_filling(DoorState& door);

// Writes the output buffer in colour code (1 to 20) without a line end.
void colour_write(DoorState& door, int code);
// Sets the output buffer to text, then colour_write.
void colour_write(DoorState& door, int code, std::string_view text);
// Moves the cursor on both screens (1-based).
void cursor_move(DoorState& door, int row, int column);
// cursor_move, then colour_write of text.
void write_at(DoorState& door, int row, int column, int code, std::string_view text);
// Clears both screens and homes both cursors.
void screen_clear(DoorState& door);

}  // namespace korvane
