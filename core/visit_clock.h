// The visit's clock and limits: the time of day in seconds, going on past midnight, and
// the deadlines the visit keeps.
#pragma once

#include "platform/platform.h"

namespace korvane {

// Times are in seconds since the midnight that began the visit (see clock_seconds).
struct VisitClock {
  long deadline = 0;
  long inactivity_deadline = 0;
  // Counts the sysop chats that have ended and keeps the inactivity deadline the last one
  // set, so a waiting loop with a deadline of its own can take that one over.
  long chats_ended = 0;
  long chat_inactivity_deadline = 0;
  std::string minutes_left_text;
  long last_announced_minutes = 0;
  long clock_last_read = -1;  // for noticing midnight
  long clock_day_offset = 0;
  // When the visit began, for the visit log (-1 until start-up has read the clock).
  long visit_started = -1;
  // Set once the time limit has been found exceeded: its own closing writes skip the time
  // checks, so the message is shown once.
  bool time_limit_exceeded = false;
};

// The time of day in seconds since the midnight that began the visit: after midnight
// the value goes on past 86,399, so deadlines set before midnight are still met.
long clock_seconds(Platform& platform, VisitClock& clock);

}  // namespace korvane
