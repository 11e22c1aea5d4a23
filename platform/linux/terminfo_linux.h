// What the terminal description that TERM names says of a terminal, asked before the
// terminal is taken over.
#pragma once

#include <optional>

namespace korvane {

// Whether the terminal on fd can place the cursor (the terminfo capability cup); nothing
// when TERM names no terminal that the terminfo database knows.
std::optional<bool> terminal_places_cursor(int fd);

}  // namespace korvane
