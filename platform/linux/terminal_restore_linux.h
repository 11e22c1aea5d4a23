// Puts the terminals back the way the door found them, on every way out: a normal end,
// exit(), an uncaught exception and the signals that end a process.
#pragma once

#include <string>

namespace korvane::terminal_restore {

// The sysop's console terminal: saves its settings, to be restored and followed by the
// reset bytes on the way out. Installs the handlers for SIGTERM, SIGHUP, SIGINT and
// SIGQUIT, std::terminate and atexit; SIGPIPE is ignored. Call before the terminal is
// changed.
void arm(int fd);

// Installs the handlers that arm and keep install, without a descriptor to give back: a
// signal then still ends the process with status 128 + n and the end-of-visit line.
void catch_signals();

// Another descriptor the door changes (the caller's standard I/O): its terminal settings,
// when it is a terminal, and its file status flags come back on the way out. Nothing is
// written to it. Installs the same handlers as arm. Call before the descriptor is changed.
void keep(int fd);

// Gives one kept descriptor back now, and forgets it.
void give_back(int fd);

// The bytes written to the console on the way out, after the terminal has been given
// back its settings: leave_screen (the end of the alternate screen, or the move below the
// last picture) and then the scroll region, colour and cursor resets. Held in a fixed
// buffer so the signal handlers can write them.
void set_reset_bytes(const std::string& leave_screen);
std::string reset_bytes();

// Registers what puts the terminal library itself to rest (called before the settings
// are restored on a normal way out; never from a signal handler).
void set_library_shutdown(void (*shutdown)());

// Restores now (idempotent): library shutdown, saved settings and flags, reset bytes.
void restore();

// What the reset bytes end with: scroll region off, the cursor kept where leave_screen put
// it (setting the region alone sends it to the top left corner), colours reset, cursor
// shown.
constexpr const char* final_reset = "\x1b" "7\x1b[r\x1b" "8\x1b[0m\x1b[?25h";

}  // namespace korvane::terminal_restore
