// The ways a visit ends with a goodbye: the normal exit and the sysop return, plus the
// exit pause.
#pragma once

#include "platform/platform.h"
#include "terminal/caller_terminal.h"

namespace korvane {

// Closing line on row 22, support line, the exit pause, close-and-release. The status is
// the error-trap one when the trap led here.
[[noreturn]] void normal_exit(CallerTerminal& terminal);
// The same, ending with the status given.
[[noreturn]] void normal_exit(CallerTerminal& terminal, int status);
// The F10 handler.
[[noreturn]] void sysop_return(CallerTerminal& terminal);
// Waits for the fourth change of the time-of-day text.
void exit_pause(Platform& platform);

}  // namespace korvane
