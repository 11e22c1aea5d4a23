// The door's constant texts, the same for every visit.
#include "core/door_constants.h"

#include "platform/cp437.h"

namespace korvane {

void set_door_constants(CallerScreen& screen) {
  screen.line_feed = '\n';
  screen.solid_glyph = cp437("███");
  screen.medium_glyph = cp437("▒▒▒");
  screen.light_glyph = cp437("░░░");
  screen.local_erase = "\x1d \x1d";  // cursor left, blank, cursor left on the console
  screen.remote_erase = "\b \b";
}

}  // namespace korvane
