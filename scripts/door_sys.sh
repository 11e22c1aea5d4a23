#!/usr/bin/env bash
# Prints a DOOR.SYS drop file (CR LF line ends) for one caller: the port on line 1
# ("COM0:" is a caller at the console, a local visit), the node number on line 4 (1 when
# NODE is not given), the name on line 10, the minutes granted on line 19 and colour
# graphics on line 20.
# Usage: scripts/door_sys.sh PORT NAME MINUTES [NODE]
set -euo pipefail
if [ $# -lt 3 ] || [ $# -gt 4 ]; then
  echo "usage: scripts/door_sys.sh PORT NAME MINUTES [NODE]" >&2
  exit 2
fi
printf '%s\r\n' "$1" 19200 8 "${4:-1}" 19200 Y Y Y Y "$2" "" "" "" "" 10 10 01/01/25 3600 "$3" GR
