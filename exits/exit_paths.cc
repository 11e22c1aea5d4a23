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
void support_contact_line(CallerTerminal& terminal) {
  colour_write(terminal, Colour::bright_white, cp437("« "));
  colour_write(terminal, Colour::brown, "Questions about the game? Ask ");
  colour_write(terminal, Colour::yellow, "your sysop");
  colour_write(terminal, Colour::brown, " on this BBS.");
  colour_write(terminal, Colour::bright_white, cp437(" »"));
  write_line(terminal);
}

}  // namespace

void normal_exit(CallerTerminal& terminal) {
  normal_exit(terminal,
              terminal.tally.error_trap_flag ? exit_status::error_trap : exit_status::normal);
}

void normal_exit(CallerTerminal& terminal, int status) {
  terminal.screen.line_counter = 1;
  write_line(terminal, "");
  cursor_move(terminal, Row{22}, Column{1});
  colour_write(terminal, Colour::bright_white, cp437("« "));
  colour_write(terminal, Colour::light_blue,
               "Closing " + terminal.facts.title_text + " and Returning you to ");
  colour_write(terminal, Colour::light_red, terminal.facts.bbs_name);
  colour_write(terminal, Colour::bright_white, cp437(" »"));
  write_line(terminal);
  support_contact_line(terminal);
  exit_pause(terminal.platform);
  terminal.ending.close_and_release(status);
}

void sysop_return(CallerTerminal& terminal) {
  // The sysop wants the caller out now: a line that takes nothing does not hold it up.
  terminal.platform.hasten_sends();
  write_line(terminal);
  write_line(terminal);
  colour_write(terminal, Colour::light_red, "Sysop has requested that you return to ");
  colour_write(terminal, Colour::yellow, terminal.facts.bbs_name);
  write_line(terminal);
  write_line(terminal);
  terminal.screen.line_counter = 1;
  write_line(terminal);
  colour_write(terminal, Colour::bright_white,
               cp437("« Closing ") + terminal.facts.title_text + " and Returning to " +
                   terminal.facts.bbs_name + cp437(" »"));
  write_line(terminal);
  support_contact_line(terminal);
  terminal.ending.close_and_release(exit_status::sysop_return);
}

void exit_pause(Platform& platform) {
  std::string last = platform.time_of_day();
  for (int changes = 0; changes < clock_changes_to_wait;) {
    platform.step_boundary();
    platform.wait({.seconds = 1});
    std::string now = platform.time_of_day();
    if (now != last) ++changes;
    last = now;
  }
}

}  // namespace korvane
