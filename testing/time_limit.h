// How long a test waits for the door before it gives up: far beyond what a working door
// needs even on a busy machine, so only a door that hangs reaches it.
#pragma once

#include <chrono>

namespace korvane::testing {

inline constexpr std::chrono::milliseconds time_limit = std::chrono::seconds(30);

}  // namespace korvane::testing
