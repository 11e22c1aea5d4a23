// The door's few words to the sysop outside the console on Windows: the line that says how
// a visit ended, and warnings. They go to standard error, which the caller never reads on
// Windows (a BBS hands the caller over as a socket or serial handle, never as standard
// I/O). Not the event log: its entries need a message file registered for the door's
// source by an administrator, and a door is installed by copying it.
#pragma once

#include <span>
#include <string_view>
#include <utility>

namespace korvane::sysop_notes {

// How an exit status ends a visit, in words: {4, "the caller hung up"}.
using StatusWords = std::pair<int, std::string_view>;

// The statuses of the console events that end the process: 128 and the number Windows'
// C runtime gives the matching signal (Ctrl+C SIGINT 2, Ctrl+Break SIGBREAK 21, the
// window closed as the terminal hanging up, SIGHUP 1, log-off and shut-down SIGTERM 15).
namespace console_event_status {
constexpr int closed = 128 + 1, interrupted = 128 + 2, stopped = 128 + 15,
              broken = 128 + 21;
}

// Keeps the end-of-visit line's words for each status, and those of the console events,
// each followed by hint when there is one.
void prepare_endings(std::span<const StatusWords> words, std::string_view hint);

// The words of an exit status's end-of-visit line; empty before prepare_endings and for a
// status without words.
std::string_view ending_words(int status);

// Writes "korvane: " and text as one line, control bytes shown as '_'.
void note(std::string_view text);

// Sends the end-of-visit line of an exit status ("korvane: the caller hung up; exit
// status 4"). Nothing before prepare_endings.
void note_ending(int status);
// The same for a process that an exception is about to end.
void note_crash(unsigned long exception_code);

}  // namespace korvane::sysop_notes
