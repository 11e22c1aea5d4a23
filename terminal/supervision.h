// Carrier and time supervision: the carrier check, the time limit and its warnings, the
// sysop's time-left field. A check that ends the visit ends it through the terminal's
// ending.
#pragma once

#include <string_view>

#include "core/visit_clock.h"
#include "terminal/caller_terminal.h"

namespace korvane {

// INT((deadline - clock) / 60).
long minutes_left(Platform& platform, VisitClock& clock);

// Returns when the carrier is present or in local mode; otherwise ends the visit.
void carrier_check(CallerTerminal& terminal);
// Run by the writer after every write, given its text: each writes it again when it
// speaks (in light red after the time limit, below the minutes-remaining warning).
void time_limit_check(CallerTerminal& terminal, std::string_view written);
void minutes_remaining_check(CallerTerminal& terminal, std::string_view written);
// Redraws the minutes left at row 24, column 76 of the local screen when they changed.
void time_left_field(Platform& platform, VisitClock& clock);
// Prints a line locally and sends it with CR alone, bypassing the writer.
void plain_line_to_both_sides(Platform& platform, const VisitFacts& facts, std::string_view text);

}  // namespace korvane
