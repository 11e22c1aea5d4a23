// What the terminal description that TERM names says of a terminal, asked before the
// terminal is taken over.
#pragma once

#include <optional>
#include <string>
#include <string_view>

namespace korvane {

// Whether the terminal on fd can place the cursor (the terminfo capability cup); nothing
// when TERM names no terminal that the terminfo database knows.
std::optional<bool> terminal_places_cursor(int fd);

// A terminfo string without its padding ("$<5>", "$<2.5*/>"), for bytes written as they
// are rather than through tputs: a signal handler cannot call tputs, and a terminal shows
// the delay as text.
std::string without_padding(std::string_view capability);

}  // namespace korvane
