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

std::string without_padding(std::string_view capability) {
  std::string kept;
  for (std::size_t i = 0; i < capability.size(); ++i) {
    // "$<", a delay that starts with a digit or a decimal point, the flags '*' and '/', ">".
    if (capability.substr(i, 2) == "$<" && i + 2 < capability.size() &&
        std::string_view("0123456789.").find(capability[i + 2]) != std::string_view::npos) {
      const std::size_t end = capability.find_first_not_of("0123456789.*/", i + 2);
      if (end != std::string_view::npos && capability[end] == '>') {
        i = end;
        continue;
      }
    }
    kept += capability[i];
  }
  return kept;
}

}  // namespace korvane
