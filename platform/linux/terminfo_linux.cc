// Terminfo questions, in a file of their own: term.h defines a macro for every capability
// name (lines, columns, ...), which would clash with code around it.
#include "platform/linux/terminfo_linux.h"

#include <curses.h>
#include <term.h>

namespace korvane {

std::optional<bool> terminal_places_cursor(int fd) {
  int error = 0;
  if (setupterm(nullptr, fd, &error) != OK) return std::nullopt;
  const char* cup = tigetstr("cup");
  const bool places = cup != nullptr && cup != reinterpret_cast<const char*>(-1);
  del_curterm(cur_term);
  return places;
}

}  // namespace korvane
