// The process exit statuses of the door.
#pragma once

namespace korvane::exit_status {
constexpr int normal = 0;            // left the game through the top-ten table
constexpr int usage = 2;             // bad command line
constexpr int sysop_return = 3;      // the sysop sent the caller back (F10)
constexpr int carrier_lost = 4;
constexpr int time_limit = 5;
constexpr int inactivity = 6;
constexpr int error_trap = 7;        // a failure was reported and logged
constexpr int trap_failed = 8;       // a failure inside the error trap itself
}  // namespace korvane::exit_status
