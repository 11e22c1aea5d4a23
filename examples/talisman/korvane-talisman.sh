#!/bin/sh
# Talisman BBS on Linux: starts Korvane for the caller on this node. Talisman runs a
# RUNDOOR item from its own folder, with the caller on standard input and output, the
# node number as the first argument and the socket's descriptor as the second (not needed
# here), after writing door.sys into temp/NODE/ there.
#
# KORVANE_HOME   the door's folder: korvane.cfg and the game's files (default /opt/korvane)
# KORVANE_BIN    the door program (default $KORVANE_HOME/korvane)
# TALISMAN_TEMP  Talisman's temp path (default: temp in the folder Talisman runs this from)

KORVANE_HOME=${KORVANE_HOME:-/opt/korvane}
KORVANE_BIN=${KORVANE_BIN:-$KORVANE_HOME/korvane}
TALISMAN_TEMP=${TALISMAN_TEMP:-$PWD/temp}
case $1 in
  '' | *[!0-9]*)
    echo "usage: $0 NODE-NUMBER" >&2
    exit 2
    ;;
esac
drop_file=$TALISMAN_TEMP/$1/door.sys

cd "$KORVANE_HOME" || exit 1
exec "$KORVANE_BIN" --stdio --drop-file "$drop_file" korvane.cfg
