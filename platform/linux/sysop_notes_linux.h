// The door's few words to the sysop outside the console: the line that says how a visit
// ended, and a warning before a visit starts. They go to standard error, or to the system
// log when standard error may be the caller's line.
#pragma once

#include <span>
#include <string>
#include <string_view>
#include <utility>

#include "platform/line_source.h"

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

// Writes "korvane: " and text as one note.
void note(std::string_view text);

// How an exit status ends a visit, in words: {4, "the caller hung up"}.
using StatusWords = std::pair<int, std::string_view>;

// Prepares the end-of-visit line for each status in words, for the signals that end the
// process (exit status 128 + n) and for the crashes, each followed by hint when there is
// one: the signal handlers can then send them as they are.
void prepare_endings(std::span<const StatusWords> words, std::string_view hint);

// The words of an exit status's end-of-visit line ("the caller hung up"); empty before
// prepare_endings and for a status without words. Async-signal-safe.
std::string_view ending_words(int status);

// Sends the end-of-visit line of an exit status ("korvane: the caller hung up; exit
// status 4"). Nothing before prepare_endings. Async-signal-safe.
void note_ending(int status);
// The same for a process about to die of a crash signal. Async-signal-safe.
void note_crash(int signal_number);

}  // namespace korvane::sysop_notes
