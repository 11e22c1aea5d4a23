// The input engine: keys from the sysop's keyboard and the caller's modem in three modes
// (line input, single key, key poll), type-ahead, and the five-minute limit.
#pragma once

#include "terminal/caller_terminal.h"

namespace korvane {

// Line input echoes keys until Enter; a single key returns the first printable key; a key
// poll returns whatever key is waiting, or nothing.
enum class input_mode { line, single_key, key_poll };

// Writes the prompt, then reads an answer in the mode and returns it.
std::string input_engine(CallerTerminal& terminal, input_mode mode, std::string_view prompt = {});
// input_engine with no prompt, the answer upper-cased.
std::string read_upper(CallerTerminal& terminal, input_mode mode);
// "Press [ENTER] to continue..." and waits for Enter.
void enter_pause(CallerTerminal& terminal);
// Sleeps until a key or a received character may be waiting, the carrier or the sysop's
// terminal may have changed, a hot key was pressed, or `seconds` seconds after the last
// clock reading have begun (0: no time limit).
void wait_for_key(Platform& platform, const VisitFacts& facts, long seconds);
// Says that no input came for five minutes and ends the visit with the line kept up.
[[noreturn]] void inactivity_exit(CallerTerminal& terminal);
// Called by the writer at the pause point: resets the line counter.
void pause_routine(CallerScreen& screen);

}  // namespace korvane
