#!/bin/sh
# Starts Korvane for one telnet caller whose connection is this script's standard input,
# as a super-server hands it over: socat's EXEC address, a systemd socket unit with
# Accept=yes, inetd. It writes a DOOR32.SYS for the connection (comm type 2, a telnet
# socket, on handle 0, the standard input), runs the door in the door's folder and removes
# the drop file when the door has ended. Its exit status is the door's.
#
#   socat TCP-LISTEN:2323,reuseaddr,fork EXEC:/opt/korvane/korvane-telnet.sh
#
# KORVANE_HOME   the door's folder: korvane.cfg and the game's files (default /opt/korvane)
# KORVANE_BIN    the door program (default $KORVANE_HOME/korvane)
# KORVANE_CALLER the player's name, for a front end that has logged the caller in
#                (default: "Guest" and a number made from the caller's address)
# KORVANE_MINUTES the minutes the caller may stay (default 60)
# KORVANE_CHARSET what the caller's terminal speaks: cp437 (the default; SyncTERM,
#                NetRunner) or utf-8 (PuTTY, xterm, macOS Terminal, Windows Terminal)

KORVANE_HOME=${KORVANE_HOME:-/opt/korvane}
KORVANE_BIN=${KORVANE_BIN:-$KORVANE_HOME/korvane}
minutes=${KORVANE_MINUTES:-60}
charset=${KORVANE_CHARSET:-cp437}

# socat sets SOCAT_PEERADDR, systemd REMOTE_ADDR. The address itself is not the name, so
# that the top-ten bulletins do not publish it; an IPv4 caller on an IPv6 socket is the
# same caller as on an IPv4 socket.
address=${SOCAT_PEERADDR:-${REMOTE_ADDR:-}}
address=${address#::ffff:}
if [ -n "$KORVANE_CALLER" ]; then
  name=$KORVANE_CALLER
elif [ -n "$address" ]; then
  name="Guest $(printf '%s' "$address" | cksum | cut -d ' ' -f 1)"
else
  name=Guest
fi
# One line of the drop file each: no control characters.
name=$(printf '%s' "$name" | tr -d '\000-\037\177')

node=$(mktemp -d "${TMPDIR:-/tmp}/korvane-node.XXXXXX") || exit 1
trap 'rm -rf "$node"' EXIT
trap 'exit 129' HUP
trap 'exit 130' INT
trap 'exit 143' TERM

# DOOR32.SYS: comm type, handle, rate, BBS, user record, real name, alias, security,
# minutes, emulation (1 = ANSI), node.
printf '%s\r\n' 2 0 38400 "Korvane telnet" 0 "$name" "$name" 10 "$minutes" 1 1 \
  > "$node/DOOR32.SYS" || exit 1

# The door takes the telnet options as negotiated, as a BBS leaves them; here nobody else
# asks the client for them: character at a time with the server echoing (WILL ECHO, WILL
# and DO SUPPRESS-GO-AHEAD) and 8-bit data both ways (WILL and DO BINARY). The client's
# answers reach the door, which takes them out of the caller's keys.
printf '\377\373\001\377\373\003\377\375\003\377\373\000\377\375\000'

cd "$KORVANE_HOME" || exit 1
"$KORVANE_BIN" --caller-charset "$charset" --drop-file "$node/DOOR32.SYS" korvane.cfg
exit $?
