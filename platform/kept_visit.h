// The visit as the door last told it, kept for the handler that ends the process from
// outside the door's flow (a signal on Linux, a console event on Windows) to write its
// line in the visit log: fixed buffers and fixed-width numbers, the same on every system,
// so that the handler reads it without allocating.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string_view>

#include "platform/fixed_text.h"
#include "platform/visit_log_line.h"

namespace korvane {

struct KeptVisit {
  // The longest log file name or path kept, with its terminating NUL.
  static constexpr std::size_t log_capacity = 4096;

  FixedText<log_capacity> log;  // the log file, NUL-terminated; empty when none fits
  FixedText<32> node;           // the visit log keeps 16 characters of it
  FixedText<80> name;           // and 78 of this
  std::int64_t shots_fired = 0, hits_scored = 0, points_gained = 0;
  std::int64_t started = 0;     // a steady clock at the first keep, in the handler's unit
  std::int64_t utc_offset = 0;  // seconds east of UTC at the last keep, where the handler needs it

  // Keeps the visit for a line in log, which names the log file; false (and no log kept)
  // when log does not fit, so that it is never cut short into another file's name.
  bool keep(std::string_view log_name, const VisitSoFar& visit) {
    const bool fits = log_name.size() < log_capacity;
    log.set(fits ? log_name : "");
    log.text[log.length] = '\0';
    node.set(visit.node);
    name.set(visit.name);
    shots_fired = visit.shots_fired;
    hits_scored = visit.hits_scored;
    points_gained = visit.points_gained;
    return fits;
  }
  // The visit as its line tells it.
  VisitSoFar so_far() const {
    return {node.view(), name.view(), shots_fired, hits_scored, points_gained};
  }
};

}  // namespace korvane
