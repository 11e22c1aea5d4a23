// Where the sysop's notes go on Windows: standard error, which the caller never reads on
// Windows (a BBS hands the caller over as a socket or serial handle, never as standard
// I/O). Not the event log: its entries need a message file registered for the door's
// source by an administrator, and a door is installed by copying it.
#pragma once

#include "platform/sysop_notes.h"

namespace korvane::sysop_notes {

// The statuses of the console events that end the process: 128 and the number Windows'
// C runtime gives the matching signal (Ctrl+C SIGINT 2, Ctrl+Break SIGBREAK 21, the
// window closed as the terminal hanging up, SIGHUP 1, log-off and shut-down SIGTERM 15).
namespace console_event_status {
constexpr int closed = 128 + 1, interrupted = 128 + 2, stopped = 128 + 15,
              broken = 128 + 21;
}

// The end-of-visit line for a process that an exception is about to end.
void note_crash(unsigned long exception_code);

}  // namespace korvane::sysop_notes
