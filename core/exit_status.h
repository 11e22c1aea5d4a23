// The process exit statuses of the door, and how each one ended the visit, in words.
#pragma once

#include <string_view>
#include <utility>

namespace korvane::exit_status {
constexpr int normal = 0;            // left the game through the top-ten table
constexpr int usage = 2;             // bad command line
constexpr int sysop_return = 3;      // the sysop sent the caller back (F10)
constexpr int carrier_lost = 4;
constexpr int time_limit = 5;
constexpr int inactivity = 6;
constexpr int error_trap = 7;        // a failure was reported and logged
constexpr int trap_failed = 8;       // a failure inside the error trap itself

// The words of the line that tells the sysop how a visit ended.
inline constexpr std::pair<int, std::string_view> words[] = {
    {normal, "the player left the game"},
    {sysop_return, "the sysop sent the caller back to the BBS"},
    {carrier_lost, "the caller hung up"},
    {time_limit, "the player's time ran out"},
    {inactivity, "no key came for five minutes"},
    {error_trap, "a failure was reported and logged in REPORT.ERR"},
    {trap_failed, "a failure came up while a failure was being reported"},
};

// A local visit refused at start-up because nobody could see or answer it: no console to
// show it on and take the sysop's keys from. Its status is usage's, since like a bad
// command line it touches nothing, and the cure is in the command line (--stdio,
// --socket, --sysop-terminal); these are the words of its end-of-visit line.
inline constexpr std::pair<int, std::string_view> no_console = {
    usage, "a local visit found no console; nothing was touched"};

// The sysop's tools (--players, --new-season, --check) end with normal (0) when done and
// a visit would start cleanly, with usage (2) for a bad command line, and otherwise:
constexpr int tool_failed = 1;  // could not do its work, or the check found a problem
constexpr int game_in_use = 9;  // --new-season refused: a door holds a lock on the game
}  // namespace korvane::exit_status
