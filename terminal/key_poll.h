// Waiting for one key in key-poll mode without spinning, with the same five-minute
// inactivity limit as every other prompt.
#pragma once

#include <string>

#include "terminal/caller_terminal.h"

namespace korvane {

// Polls until a key arrives and returns it upper-cased. Between polls it runs the step
// boundary and blocks in the platform's input wait. Five minutes without a key end the
// visit with the inactivity message.
std::string next_polled_key(CallerTerminal& terminal);

}  // namespace korvane
