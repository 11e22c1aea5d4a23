#!/usr/bin/env bash
# Builds the door (the program only, not the tests) and starts a local visit in the demo
# folder. The first time, scripts/seed_demo.sh puts four other players' fleets there to
# fire at; later runs go on with the game as it stands.
# Usage: ./play.sh [--as NAME] [DOOR-OPTION...]
#   (no --as)  the sysop plays, with the configuration file demo/LOCAL
#   --as NAME  another person plays as NAME, through the node folder demo/node2: its
#              configuration file and a DOOR.SYS of node 2 whose port COM0: is the
#              console
# The door options go to the door before the configuration file.
set -euo pipefail
cd "$(dirname "$0")"

player=""
if [ "${1:-}" = --as ]; then
  # The name becomes a line of the drop file: no control characters.
  player=$(printf '%s' "${2:-}" | tr -d '[:cntrl:]')
  if [ -z "${player// /}" ]; then
    echo "usage: ./play.sh [--as NAME] [DOOR-OPTION...]" >&2
    exit 2
  fi
  shift 2
fi

scripts/install_packages.sh
cmake -S . -B build >/dev/null
cmake --build build -j "${JOBS:-2}" --target korvane
scripts/seed_demo.sh build/korvane demo ||
  echo "play.sh: the demo game could not be set up; playing without it" >&2

cd demo
if [ -z "$player" ]; then
  exec ../build/korvane "$@" LOCAL
fi
../scripts/door_sys.sh COM0: "$player" 999 2 >node2/DOOR.SYS
exec ../build/korvane "$@" node2/KORVANE.CFG
