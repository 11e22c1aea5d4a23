// Start-up: fills the door state in its fixed order and enters the game.
#pragma once

#include <string>

#include "startup/door_state.h"

namespace korvane {

// Settings from the command line's options.
struct DoorSettings {
  std::string bonus_name = "REVU DOVARAV";  // empty: the "~" key grants nothing
};

// Runs one visit on the platform; never returns (every visit ends the process).
[[noreturn]] void run_door(Platform& platform, const std::string& command_tail,
                           const DoorSettings& settings = {});

// The day key "MMDDYY" from a date text "MM-DD-YYYY".
std::string day_key_of(const std::string& date_text);

}  // namespace korvane
