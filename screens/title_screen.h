// The title screen that opens every visit.
#pragma once

#include "terminal/caller_terminal.h"

namespace korvane {

// Draws the sample board, logo, credit, tag lines and operator box; waits for Enter.
void show_title_screen(CallerTerminal& terminal);

}  // namespace korvane
