// The door's endings behind the caller's terminal.
#include "terminal/door_terminal.h"

#include "core/visit_end.h"

namespace korvane {

void DoorTerminal::end_closing_and_releasing(int status) {
  korvane::close_and_release(door_, status);
}

void DoorTerminal::end_quickly(int status) { korvane::quick_exit(door_, status); }

}  // namespace korvane
