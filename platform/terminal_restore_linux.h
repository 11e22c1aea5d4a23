// Puts the sysop's terminal back the way the door found it, on every way out: a normal
// end, exit(), an uncaught exception and the signals that end a process.
#pragma once

#include <string>

namespace korvane::terminal_restore {

// Saves the terminal settings of fd (a terminal) and installs the handlers for SIGTERM,
// SIGHUP, SIGINT and SIGQUIT, std::terminate and atexit. SIGPIPE is ignored. Call before
// the terminal is changed.
void arm(int fd);

// The bytes written on the way out, after the terminal has been given back its settings:
// leave_screen (e.g. the end of the alternate screen) and then the scroll region, colour
// and cursor resets. Held in a fixed buffer so the signal handlers can write them.
void set_reset_bytes(const std::string& leave_screen);
std::string reset_bytes();

// Registers what puts the terminal library itself to rest (called before the settings
// are restored on a normal way out; never from a signal handler).
void set_library_shutdown(void (*shutdown)());

// Restores now (idempotent): library shutdown, saved settings, reset bytes.
void restore();

// What the reset bytes end with: scroll region off, colours reset, cursor shown.
constexpr const char* final_reset = "\x1b[r\x1b[0m\x1b[?25h";

}  // namespace korvane::terminal_restore
