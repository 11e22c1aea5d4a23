#!/bin/sh
# Mystic BBS on Linux: starts Korvane for the caller on this node. Mystic runs its doors
# with the caller on standard input and output and writes DOOR.SYS into the node's
# temporary folder, which its %P code names (with a slash at its end).
#
# Menu command: DG (Exec door, DOOR.SYS)   Data: /opt/korvane/korvane-mystic.sh %P
#
# KORVANE_HOME  the door's folder: korvane.cfg and the game's files (default /opt/korvane)
# KORVANE_BIN   the door program (default $KORVANE_HOME/korvane)

KORVANE_HOME=${KORVANE_HOME:-/opt/korvane}
KORVANE_BIN=${KORVANE_BIN:-$KORVANE_HOME/korvane}
if [ -z "$1" ]; then
  echo "usage: $0 NODE-TEMP-FOLDER" >&2
  exit 2
fi
drop_file=${1%/}/DOOR.SYS

cd "$KORVANE_HOME" || exit 1
exec "$KORVANE_BIN" --stdio --drop-file "$drop_file" korvane.cfg
