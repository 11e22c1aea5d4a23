// Where the sysop's notes go on Linux: standard error, or the system log when standard
// error may be the caller's line.
#pragma once

#include <string>

#include "platform/line_source.h"
#include "platform/sysop_notes.h"

namespace korvane::sysop_notes {

// Where notes go: a descriptor, each note a line; or, when the descriptor is -1, a syslog
// socket, each note a datagram.
struct Destination {
  int descriptor = -1;
  std::string log_socket;
};
Destination standard_error();
Destination system_log();
// Standard error, unless the caller may read it: the caller is on standard I/O (where a
// BBS often gives the door the same line as standard error), or on a descriptor that is
// the same open file as standard error (a socket under inetd). Then the system log.
Destination destination_for(const LineSource& caller);

// Sends every later note to destination (standard error until then).
void send_to(const Destination& destination);

// The end-of-visit line for a process about to die of a crash signal. Async-signal-safe.
void note_crash(int signal_number);

}  // namespace korvane::sysop_notes
