// The console's events that end a process on Windows (Ctrl+C, Ctrl+Break, the window
// closed, log-off, shut-down), handled as the Linux door handles its ending signals: the
// visit's line in the visit log with the event's ending, the console given back, the
// end-of-visit line, and exit status 128 + the C runtime's signal number. Windows runs
// the handler on a thread of its own.
#pragma once

#include <string>
#include <string_view>

#include "platform/visit_log_line.h"

namespace korvane::console_events {

// Starts handling the events; the visit log's name resolves against file_directory.
void catch_events(const std::string& file_directory);

// Keeps the visit for a line in the log file log_name should an event end the process.
// The first call starts the visit's clock.
void keep(std::string_view log_name, const VisitSoFar& visit);

// The door ends the visit its own way from now on: Ctrl+C and Ctrl+Break are ignored, and
// the window closed or the session ending waits for the door's own end.
void hold();

// While the sysop's shell runs, Ctrl+C and Ctrl+Break are the shell's: the door ignores
// them.
void shell_running(bool running);

}  // namespace korvane::console_events
