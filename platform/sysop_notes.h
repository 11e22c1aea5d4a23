// The door's few words to the sysop outside the console: the line that says how a visit
// ended, and warnings. Each system's folder says where they go and adds what only it has
// (the Linux destinations, the Windows console events, the crash note's argument).
#pragma once

#include <span>
#include <string_view>
#include <utility>

namespace korvane::sysop_notes {

// Writes "korvane: " and text as one note, control bytes shown as '_'.
void note(std::string_view text);

// How an exit status ends a visit, in words: {4, "the caller hung up"}.
using StatusWords = std::pair<int, std::string_view>;

// Prepares the end-of-visit line for each status in words, and for the ways the system
// ends the process (signals, console events, crashes), each followed by hint when there
// is one: the handlers can then send them as they are.
void prepare_endings(std::span<const StatusWords> words, std::string_view hint);

// The words of an exit status's end-of-visit line ("the caller hung up"); empty before
// prepare_endings and for a status without words. Safe in a signal handler.
std::string_view ending_words(int status);

// Sends the end-of-visit line of an exit status ("korvane: the caller hung up; exit
// status 4"). Nothing before prepare_endings. Safe in a signal handler.
void note_ending(int status);

}  // namespace korvane::sysop_notes
