// The visit log's line for a visit that a signal ends: the visit as the door last told
// it, kept in fixed buffers, and appended from the signal handler with async-signal-safe
// calls only.
#pragma once

#include <string>

#include "platform/visit_log_line.h"

namespace korvane::signal_visit_log {

// Keeps the visit for a line in the log file at path. The first call starts the visit's
// clock; each call takes the local time's offset from UTC afresh.
void keep(const std::string& path, const VisitSoFar& visit);

// Blocks the signals that end the process, for good, and forgets the visit: the door
// logs it itself.
void hold();

// Appends the kept visit's line with this exit status and the words of its end-of-visit
// line, waiting for the log's lock as long as a door's step would; nothing when no visit
// is kept or after hold. Async-signal-safe.
void append(int status);

}  // namespace korvane::signal_visit_log
