// The writer: the single output path to the sysop's console and the caller's line.
#pragma once

#include <string_view>

#include "core/door_state.h"

namespace korvane {

// Writes the output buffer and a line end on both screens, then runs the pause point and
// the time checks; afterwards the buffer is empty and the no-newline flag false.
void write_line(DoorState& door);
// Sets the output buffer to text, then write_line.
void write_line(DoorState& door, std::string_view text);
// Writes the output buffer without a line end.
void write_text(DoorState& door);
// A line holding one blank.
void write_blank_line(DoorState& door);
// Waits until the modem raises clear-to-send; returns at once in local mode or once the
// error trap has been entered.
void wait_for_clear_to_send(DoorState& door);

}  // namespace korvane
