// The exits that say goodbye: the normal exit and the sysop's return to the BBS, with the
// exit pause.
#include "exits/exit_paths.h"

#include <cstdlib>
#include <string>

#include "core/exit_status.h"
#include "platform/cp437.h"
#include "terminal/colour.h"
#include "terminal/writer.h"

namespace korvane {

namespace {

constexpr int clock_changes_to_wait = 4;

// "« Questions? Ask your sysop on this BBS. »" in four colours, with a line end.
void support_contact_line(DoorState& door) {
  colour_write(door, Colour::bright_white, cp437("« "));
  colour_write(door, Colour::brown, "Questions about the game? Ask ");
  colour_write(door, Colour::yellow, "your sysop");
  colour_write(door, Colour::brown, " on this BBS.");
  colour_write(door, Colour::bright_white, cp437(" »"));
  write_line(door);
}

}  // namespace

void normal_exit(DoorState& door) {
  normal_exit(door, door.tally.error_trap_flag ? exit_status::error_trap : exit_status::normal);
}

void normal_exit(DoorState& door, int status) {
  door.screen.line_counter = 1;
  write_line(door, "");
  cursor_move(door, Row{22}, Column{1});
  colour_write(door, Colour::bright_white, cp437("« "));
  colour_write(door, Colour::light_blue,
               "Closing " + door.facts.title_text + " and Returning you to ");
  colour_write(door, Colour::light_red, door.facts.bbs_name);
  colour_write(door, Colour::bright_white, cp437(" »"));
  write_line(door);
  support_contact_line(door);
  exit_pause(door);
  close_and_release(door, status);
}

void sysop_return(DoorState& door) {
  // The sysop wants the caller out now: a line that takes nothing does not hold it up.
  door.platform.hasten_sends();
  write_line(door);
  write_line(door);
  colour_write(door, Colour::light_red, "Sysop has requested that you return to ");
  colour_write(door, Colour::yellow, door.facts.bbs_name);
  write_line(door);
  write_line(door);
  door.screen.line_counter = 1;
  write_line(door);
  colour_write(door, Colour::bright_white,
               cp437("« Closing ") + door.facts.title_text + " and Returning to " +
                   door.facts.bbs_name + cp437(" »"));
  write_line(door);
  support_contact_line(door);
  close_and_release(door, exit_status::sysop_return);
}

void exit_pause(DoorState& door) {
  std::string last = door.platform.time_of_day();
  for (int changes = 0; changes < clock_changes_to_wait;) {
    door.platform.step_boundary();
    door.platform.wait({.seconds = 1});
    std::string now = door.platform.time_of_day();
    if (now != last) ++changes;
    last = now;
  }
}

}  // namespace korvane
