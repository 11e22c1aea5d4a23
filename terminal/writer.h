// The writer: the single output path to the sysop's console and the caller's line.
#pragma once

#include <string_view>

#include "terminal/caller_terminal.h"

namespace korvane {

// Writes text and a line end on both screens, then runs the pause point and the time
// checks.
void write_line(CallerTerminal& terminal, std::string_view text);
// A line end alone.
void write_line(CallerTerminal& terminal);
// Writes text without a line end, then runs the same checks.
void write_text(CallerTerminal& terminal, std::string_view text);
// A line holding one blank.
void write_blank_line(CallerTerminal& terminal);
// Waits until the modem raises clear-to-send; returns at once in local mode or once the
// error trap has been entered.
void wait_for_clear_to_send(CallerTerminal& terminal);

}  // namespace korvane
