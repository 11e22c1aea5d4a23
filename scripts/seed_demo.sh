#!/usr/bin/env bash
# Starts a demo game in a game folder that has none yet: four players place their fleets
# and fire at each other in short visits of the door, each caller's keys typed from a
# script on standard input. The visits run in a scratch folder; only when all of them
# ended normally do the player file and the score file go into the game folder.
#
# A game in the folder is never touched. The door finds its files in any letter case
# (KORVANE.PLR is also korvane.plr), so a folder holding either file in any case, before
# the seeding or at any moment while it runs (the sysop started a visit, or copied a game
# in), is left as it is, exit status 0. The two files are first written whole into a
# hidden folder inside the game folder, then linked in under their names with link(2),
# which never replaces a file: a game file that appeared at the last moment stays as it
# is, and if the player file got in but the score file did not, the player file is taken
# out again (unless a door has changed it since), so the folder never holds half a demo
# game beside someone else's file.
# Usage: scripts/seed_demo.sh KORVANE-BINARY GAME-FOLDER
set -euo pipefail

if [ $# -ne 2 ]; then
  echo "usage: scripts/seed_demo.sh KORVANE-BINARY GAME-FOLDER" >&2
  exit 2
fi
binary=$(realpath "$1")
game=$2
files=(KORVANE.PLR KORVANE.SCR)

# True when the game folder holds a game file under any letter case, as the door would
# find it.
game_there() {
  [ -n "$(find "$game" -mindepth 1 -maxdepth 1 \( -iname "${files[0]}" -o -iname "${files[1]}" \) \
    -print -quit)" ]
}
left_alone() {
  echo "A game is there now in $game: it is left as it is, without the demo."
  exit 0
}

if game_there; then exit 0; fi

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
staged=""
clean_up() {
  rm -rf "$scratch"
  if [ -n "$staged" ]; then rm -rf "$staged"; fi
}
trap clean_up EXIT
trap 'exit 129' HUP
trap 'exit 130' INT
trap 'exit 143' TERM
printf '%s\r\n' "Demo Sysop" "Korvane Demo BBS" 3 ".\\" 19200 ".\\" KORVANE.BLT KORVANE.ANS 25 \
  unused >"$scratch/korvane.cfg"

declare -A placed
for visit in "${visits[@]}"; do
  if game_there; then left_alone; fi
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
  # The keys come from a file, not a pipe: the door reads them all before it meets the
  # end of the input, which tells it that the caller has gone.
  printf '%s' "$keys" >"$scratch/keys"
  status=0
  (cd "$scratch" &&
    "$binary" --stdio --drop-file DOOR.SYS korvane.cfg <keys >/dev/null 2>visit.err) || status=$?
  if [ "$status" -ne 0 ]; then
    echo "seed_demo: the visit of ${names[player]} ended with status $status" >&2
    cat "$scratch/visit.err" "$scratch/REPORT.ERR" >&2 2>/dev/null || true
    exit 1
  fi
done

# Both files whole, under other names in the game folder (link(2) needs the same file
# system), before either takes its own name.
staged=$(mktemp -d "$game/.korvane-demo.XXXXXX")
for file in "${files[@]}"; do
  cp "$scratch/$file" "$staged/$file"
done
if game_there; then left_alone; fi
# ln -T makes the name with link(2), which fails when the name exists: a file that
# appeared since the look above is never replaced.
if ! ln -T "$staged/${files[0]}" "$game/${files[0]}" 2>/dev/null; then left_alone; fi
if ! ln -T "$staged/${files[1]}" "$game/${files[1]}" 2>/dev/null; then
  # A score file appeared in the moment between: take the demo's player file out again,
  # unless a door has already changed it (then it belongs to that game).
  if [ "$game/${files[0]}" -ef "$staged/${files[0]}" ] &&
    cmp -s "$game/${files[0]}" "$scratch/${files[0]}"; then
    rm -f "$game/${files[0]}"
  fi
  left_alone
fi
echo "Done: ${#names[@]} fleets to fire at."
