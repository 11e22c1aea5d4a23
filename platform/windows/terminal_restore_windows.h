// Puts the sysop's console back the way the door found it, on every way out: a normal
// end, exit(), an uncaught exception, a crash and the console's own events (Ctrl+C,
// Ctrl+Break, the window closed), which arrive on a thread of their own.
#pragma once

#include <windows.h>

namespace korvane::terminal_restore {

// Keeps the console input's mode and the screen buffer that is active now, to be given
// back by restore(). Installs the hooks for exit(), std::terminate and crashes once. Call
// before either is changed.
void arm(HANDLE input, HANDLE active_output);

// Gives the console back its input mode and its screen buffer now. Safe from any thread,
// and as often as needed (the shell gets the console this way too).
void restore();

}  // namespace korvane::terminal_restore
