// The door's constant texts, the same for every visit.
#include "core/door_constants.h"

#include "platform/cp437.h"

namespace korvane {

void set_door_constants(DoorState& door) {
  door.line_feed = '\n';
  door.escape = '\x1b';
  door.clear_screen_character = '\f';
  door.solid_glyph = cp437("███");
  door.medium_glyph = cp437("▒▒▒");
  door.light_glyph = cp437("░░░");
  door.local_erase = "\x1d \x1d";  // cursor left, blank, cursor left on the console
  door.remote_erase = "\b \b";
}

}  // namespace korvane
