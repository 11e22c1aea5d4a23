// One line of the visit log: the fields of a visit in their fixed order, tab-separated,
// made without allocating so that a signal handler can make it too.
#pragma once

#include <cstddef>
#include <string_view>

namespace korvane {

// What the door knows of a visit before it ends.
struct VisitSoFar {
  std::string_view node;  // as the drop file names it; empty when it names none
  std::string_view name;  // the player name
  long long shots_fired = 0;
  long long hits_scored = 0;
  long long points_gained = 0;
};

// A local date and time.
struct CivilTime {
  int year = 1970, month = 1, day = 1, hour = 0, minute = 0, second = 0;
};

// One visit as its line tells it.
struct VisitLogLine {
  CivilTime ended;
  VisitSoFar visit;
  int status = 0;          // the process exit status
  std::string_view words;  // how the visit ended, in words
  long seconds_spent = 0;  // written as whole minutes, rounded down
};

// A line of the log in a fixed buffer, without its line end; two bytes to spare for one.
struct VisitLogText {
  static constexpr std::size_t capacity = 356;
  char bytes[capacity + 2];
  std::size_t length = 0;
  std::string_view view() const { return {bytes, length}; }
};

// "2026-12-15 21:05:33\t2\tMAREN HOLT\t4\tthe caller hung up\t12\t3\t30\t7": date and
// time, node, name, exit status, its words, shots fired, hits scored, points gained,
// minutes spent. Every control byte of a text (the tab among them) becomes '_', as in
// printable_text, so no field holds the separator or a line end; texts too long for
// their field are cut. Async-signal-safe.
void format_visit_log_line(const VisitLogLine& line, VisitLogText& text);

// The date and time `seconds` after 1970-01-01 00:00:00 of the same clock (a UTC time
// plus its offset gives local time). Async-signal-safe.
CivilTime civil_time_of(long long seconds);

}  // namespace korvane
