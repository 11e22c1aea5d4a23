// The sysop chat: F7 breaks into the visit and both sides type to each other until the
// sysop presses Esc or F8.
#pragma once

#include "terminal/caller_terminal.h"

namespace korvane {

// Runs the chat to its end and returns to the interrupted step. The caller's remaining
// time is the same afterwards as before; a prompt that was waiting gets four more minutes.
void sysop_chat(CallerTerminal& terminal);

}  // namespace korvane
