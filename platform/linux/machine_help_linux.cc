// The help's words for Linux: standard I/O and pseudo-terminals, /dev/ttyS ports, the
// sysop's terminal, signals.
#include "platform/machine_help.h"

namespace korvane {

// Builds the whole table once, at compile time. Every call returns the same object.
const MachineHelp& machine_help() {
  // Adjacent string literals join into one string, and the commas separate the members. The texts
  // come in this order: the BBS setups and their options, the caller-line options, the
  // sysop-terminal option, the port option, general notes, the signal exit statuses, and two short
  // hints.
  static constexpr MachineHelp help = {
      "  a BBS that answers modems on serial ports: no option; the drop file names\n"
      "    the port (COM1 to COM4 are /dev/ttyS0 to /dev/ttyS3 unless --port says)\n"
      "  a BBS that runs its doors on standard input and output (a telnet BBS with a\n"
      "    pseudo-terminal per node): --stdio. Without it the door opens the host's\n"
      "    serial port that the drop file names, not the caller's line.\n"
      "  a BBS that hands over the caller's TCP socket: --socket FD, or a DOOR32.SYS\n"
      "    drop file whose comm type 2 names the socket (comm type 1 an open serial\n"
      "    device)\n"
      "  a BBS that writes each node's drop file in a folder of its own: --drop-file\n"
      "  to watch the visit on another terminal: --sysop-terminal\n",

      "  --stdio            the caller is on standard input and output, whatever\n"
      "                     port the drop file names\n"
      "  --socket FD        the caller is on the telnet connection of descriptor FD\n"
      "                     (0 under a super-server such as inetd)\n",

      "  --sysop-terminal PATH\n"
      "                     the terminal device that shows the sysop's console and\n"
      "                     takes the sysop's keys (default: this terminal, unless\n"
      "                     the caller is on it)\n",

      "  --port COMn=DEVICE\n"
      "                     the serial device of port COMn, n from 1 to 4 (default:\n"
      "                     COM1 to COM4 on /dev/ttyS0 to /dev/ttyS3)\n",

      "--stdio, --socket, --drop-file and --caller-charset cannot be used with\n"
      "LOCAL.\n"
      "On Windows --socket takes a Winsock handle number; --stdio, --port and\n"
      "--sysop-terminal are Linux's only.\n"
      "\n"
      "The sysop's console needs a terminal of at least 80x24. A local visit (LOCAL,\n"
      "or a drop file that puts the caller at the console) with no console to show\n"
      "it on ends at once, touching nothing (status 2). When the door ends it\n"
      "writes how the visit ended, with the exit status, on standard error; with the\n"
      "caller on standard I/O, in the system log instead.\n",

      "  128+N  signal N: 129 SIGHUP, 130 SIGINT (Ctrl+C), 131 SIGQUIT, 143 SIGTERM\n",

      "if the caller is on standard input and output, start the door with --stdio; if on a "
      "TCP socket, with --socket FD",
      "--sysop-terminal PATH",
  };
  // The reference stays valid for the whole run, because the table is a static with constant
  // initialization.
  return help;
}

}  // namespace korvane
