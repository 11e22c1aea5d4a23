// What the door's help says that differs by machine, in the help's own words: each
// operating system's folder defines machine_help() with the options, ports and endings
// that exist there.
#pragma once

#include <string_view>

namespace korvane {

struct MachineHelp {
  // The lines after "Where the caller is, by the kind of BBS:".
  std::string_view caller_kinds;
  // Option lines: those of the caller's line (before --drop-file), of the sysop's console
  // (before --caller-charset) and of the serial ports (after it); empty where none.
  std::string_view line_options;
  std::string_view console_options;
  std::string_view port_options;
  // The lines after the options: what LOCAL excludes, and the machine's own remarks.
  std::string_view notes;
  // The exit statuses of a process that the system stops: "  128+N  ...".
  std::string_view stopped_statuses;
  // What a local visit that finds no console is told: how this machine's options put the
  // caller on the line instead, and the option that shows the console elsewhere (empty
  // where there is none).
  std::string_view caller_on_the_line;
  std::string_view console_elsewhere;
};

const MachineHelp& machine_help();

}  // namespace korvane
