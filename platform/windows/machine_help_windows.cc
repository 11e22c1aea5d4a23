// The help's words for Windows: a socket or serial handle that the BBS hands over, COM
// ports under their own names, the console's events.
#include "platform/machine_help.h"

namespace korvane {

const MachineHelp& machine_help() {
  // Each doubled backslash in these literals prints as one, so the help shows the ports as
  // \\.\COM1 and so on.
  static constexpr MachineHelp help = {
      "  a BBS that answers modems on serial ports: no option; the drop file names\n"
      "    the port (COM1 to COM4 are \\\\.\\COM1 to \\\\.\\COM4)\n"
      "  a BBS that hands over the caller's connection: a DOOR32.SYS drop file whose\n"
      "    comm type 2 names the Winsock socket (comm type 1 an open serial port), or\n"
      "    --socket HANDLE\n"
      "  a BBS that writes each node's drop file in a folder of its own: --drop-file\n",

      "  --socket HANDLE    the caller is on the telnet connection of the Winsock\n"
      "                     socket HANDLE, inherited from the BBS\n",

      "",
      "",

      "--socket, --drop-file and --caller-charset cannot be used with LOCAL.\n"
      "There is no --stdio on Windows (it has no pseudo-terminal to hand a door its\n"
      "caller on: use --socket or a DOOR32.SYS drop file); --port and\n"
      "--sysop-terminal are Linux's only: the console is the sysop's.\n"
      "\n"
      "A local visit (LOCAL, or a drop file that puts the caller at the console)\n"
      "started without a console ends at once, touching nothing (status 2). When\n"
      "the door ends it writes how the visit ended, with the exit status, on\n"
      "standard error.\n",

      "  128+N  console event: 129 the console closed, 130 Ctrl+C, 143 log-off or\n"
      "         shut-down, 149 Ctrl+Break\n",

      "if the caller is on a TCP socket, start the door with --socket HANDLE",
      "",
  };
  // A function-local static constant, built once, so every call returns the same object.
  return help;
}

}  // namespace korvane
