// Serial line set-up for a remote caller: UART registers, rate and open description.
#pragma once

#include "core/caller_screen.h"
#include "core/visit_facts.h"
#include "platform/platform.h"

namespace korvane {

// Locates the modem registers, normalises the caller's rate, fills the colour table and
// opens the serial channel.
void set_up_serial_line(Platform& platform, VisitFacts& facts, CallerScreen& screen);

// The caller's rate (drop line 2) as one of the known rates; empty when it is none.
std::string normalised_rate(const std::string& callers_rate);

// Whether the rate sets the line's speed: on a serial port or device it does, on a socket
// or standard input and output it is only shown on the status bar.
bool rate_sets_speed(const LineSource& line);

// The rate the status bar shows: the normalised rate; on a line whose speed no rate sets,
// a rate the door does not know is shown as the drop file gives it (printable, at most
// 14 characters, so it fits the bar).
std::string rate_text_for(const std::string& callers_rate, const LineSource& line);

// The rates the door knows, slowest first: "300, 1200, 2400, 9600, 14400 and 19200".
std::string known_rates_text();

}  // namespace korvane
