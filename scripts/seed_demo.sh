#!/usr/bin/env bash
# Starts a demo game in a game folder that has none yet: four players place their fleets
# and fire at each other in short visits of the door, each caller's keys typed from a
# script on standard input. The visits run in a scratch folder; only when all of them
# ended normally are the player file and the score file copied into the game folder.
# A folder that already holds either file is left as it is, so a game in progress is
# never touched.
# Usage: scripts/seed_demo.sh KORVANE-BINARY GAME-FOLDER
set -euo pipefail

if [ $# -ne 2 ]; then
  echo "usage: scripts/seed_demo.sh KORVANE-BINARY GAME-FOLDER" >&2
  exit 2
fi
binary=$(realpath "$1")
game=$2
files=(KORVANE.PLR KORVANE.SCR)

for file in "${files[@]}"; do
  if [ -e "$game/$file" ]; then exit 0; fi
done

# Each fleet: five ships of 5, 4, 3, 3 and 2 cells, in the order the door asks for them,
# as "row,column,direction" of the first cell (direction 2 goes down, 6 right).
names=("Maren Holt" "Tobias Wren" "Ilse Brandt" "Oskar Vale")
fleets=(
  "2,3,6 5,10,2 9,2,6 12,8,6 14,14,2"
  "4,12,2 1,1,6 10,5,2 7,2,6 14,9,6"
  "15,6,6 3,7,2 1,13,6 9,11,2 6,2,2"
  "8,1,6 2,14,2 12,12,6 4,4,2 1,8,6"
)
# The visits in order: the player (index into names), then the shots as
# "record:row,column" (records numbered as the players first came).
visits=(
  "0"
  "1 1:2,3 1:2,4 1:2,5 1:3,5 1:5,10 1:1,1"
  "2 1:9,2 1:9,3 1:10,3 2:4,12 2:5,12 2:6,12 2:7,12 2:8,12 2:3,12"
  "3 2:1,1 2:1,2 2:2,2 3:15,6 3:15,7 3:15,8 3:15,9 3:15,10 3:14,8 1:12,8"
  "0 4:8,1 4:8,2 4:8,3 4:9,3 3:3,7 3:4,7"
)
ship_lengths=(5 4 3 3 2)

# Moves the grid cursor with the keypad keys 2 (down), 8 (up), 6 (right) and 4 (left).
move_to() {
  while [ "$row" -lt "$1" ]; do keys+=2; row=$((row + 1)); done
  while [ "$row" -gt "$1" ]; do keys+=8; row=$((row - 1)); done
  while [ "$column" -lt "$2" ]; do keys+=6; column=$((column + 1)); done
  while [ "$column" -gt "$2" ]; do keys+=4; column=$((column - 1)); done
}

# Places the five ships; the cursor ends on the last ship's far end.
place_fleet() {
  local ship=0 placement first_row first_column direction length
  for placement in $1; do
    IFS=, read -r first_row first_column direction <<<"$placement"
    length=${ship_lengths[ship]}
    move_to "$first_row" "$first_column"
    keys+="5$direction"
    if [ "$direction" = 2 ]; then
      row=$((row + length - 1))
    else
      column=$((column + length - 1))
    fi
    ship=$((ship + 1))
  done
}

# Chooses each record from the opponent list (its marker starts on record 1), fires the
# shots at it, and aborts back to the list.
fire_shots() {
  local shot record cell chosen=0 down
  for shot in "$@"; do
    record=${shot%%:*}
    cell=${shot#*:}
    if [ "$record" != "$chosen" ]; then
      [ "$chosen" = 0 ] || keys+=A
      for ((down = 1; down < record; down++)); do keys+=2; done
      keys+=5
      chosen=$record
    fi
    move_to "${cell%,*}" "${cell#*,}"
    keys+=5
  done
  [ "$chosen" = 0 ] || keys+=A
}

echo "Setting up a demo game in $game: ${#names[@]} players place their fleets and fire" \
  "(about 20 seconds)..."
scripts=$(dirname "$(realpath "$0")")
scratch=$(mktemp -d)
trap 'rm -rf "$scratch"' EXIT
printf '%s\r\n' "Demo Sysop" "Korvane Demo BBS" 3 ".\\" 19200 ".\\" KORVANE.BLT KORVANE.ANS 25 \
  unused >"$scratch/korvane.cfg"

declare -A placed
for visit in "${visits[@]}"; do
  read -r player shots <<<"$visit"
  "$scripts/door_sys.sh" COM1: "${names[player]}" 60 >"$scratch/DOOR.SYS"
  # The caller's keys, built in `keys` while `row` and `column` follow the grid cursor,
  # which starts each visit in the top left corner. Enter leaves the title screen.
  keys=$'\r'
  row=1
  column=1
  if [ -z "${placed[$player]:-}" ]; then
    place_fleet "${fleets[player]}"
    placed[$player]=1
  fi
  # shellcheck disable=SC2086
  fire_shots $shots
  keys+=$'!\r'
  status=0
  (cd "$scratch" && printf '%s' "$keys" |
    "$binary" --stdio --drop-file DOOR.SYS korvane.cfg >/dev/null 2>visit.err) || status=$?
  if [ "$status" -ne 0 ]; then
    echo "seed_demo: the visit of ${names[player]} ended with status $status" >&2
    cat "$scratch/visit.err" "$scratch/REPORT.ERR" >&2 2>/dev/null || true
    exit 1
  fi
done

# noclobber: a game that the sysop started meanwhile stays as it is.
set -o noclobber
for file in "${files[@]}"; do
  cat "$scratch/$file" >"$game/$file"
done
echo "Done: ${#names[@]} fleets to fire at."
