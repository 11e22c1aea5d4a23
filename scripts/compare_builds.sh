#!/usr/bin/env bash
# Shows whether two revisions of the door behave byte for byte alike. Builds each
# revision's korvane (REV_A from a temporary git worktree, REV_B likewise, or the working
# tree when REV_B is not given), each in a build folder of its own; prepares one game
# (scripts/seed_demo.sh on a copy of demo/, then twelve more players so that the opponent
# list has two pages); then plays the same scripted visits with both binaries, each in its
# own copy of that game, under the same frozen faked clock (libfaketime), and compares per
# visit the caller's bytes, the sysop console's bytes, the exit status, standard error
# and the game files afterwards (the visit log with its time fields masked). Prints one
# line per visit ("same", "DIFFERENT" with the first differing offset and the bytes
# around it, or "NOT PLAYED" when a visit did not go as scripted) and exits 1 unless
# every visit was played and came out the same.
# Usage: scripts/compare_builds.sh REV_A [REV_B]
#   KEEP=1  keep the scratch folder (its path goes to standard error)
set -euo pipefail
cd "$(dirname "$0")/.."
root=$PWD

if [ $# -lt 1 ] || [ $# -gt 2 ]; then
  echo "usage: scripts/compare_builds.sh REV_A [REV_B]" >&2
  exit 2
fi
scripts/install_packages.sh faketime python3

scratch=$(mktemp -d)
worktrees=()
clean_up() {
  for tree in "${worktrees[@]}"; do git -C "$root" worktree remove --force "$tree" || true; done
  if [ -n "${KEEP:-}" ]; then echo "kept $scratch" >&2; else rm -rf "$scratch"; fi
}
trap clean_up EXIT
trap 'exit 129' HUP
trap 'exit 130' INT
trap 'exit 143' TERM

# build NAME SOURCE-FOLDER: the door alone, into $scratch/NAME-build.
build() {
  echo "building $1 ..." >&2
  cmake -S "$2" -B "$scratch/$1-build" >/dev/null
  cmake --build "$scratch/$1-build" -j "${JOBS:-6}" --target korvane >/dev/null
}
# checkout NAME REVISION: a worktree of the revision in $scratch/NAME.
checkout() {
  git -C "$root" worktree add --detach --quiet "$scratch/$1" "$2"
  worktrees+=("$scratch/$1")
}

checkout a "$1"
build a "$scratch/a"
if [ $# -eq 2 ]; then
  checkout b "$2"
  build b "$scratch/b"
  echo "A: $1 ($(git rev-parse --short "$1"))   B: $2 ($(git rev-parse --short "$2"))"
else
  build b "$root"
  echo "A: $1 ($(git rev-parse --short "$1"))   B: the working tree"
fi

# One game for every visit, made with build A: the visits start from the same files.
mkdir "$scratch/game" "$scratch/visits"
cp -r demo/. "$scratch/game"
scripts/seed_demo.sh "$scratch/a-build/korvane" "$scratch/game" >/dev/null
python3 scripts/compare_visits.py --add-players "$scratch/a-build/korvane" "$scratch/game" \
  "$scratch/visits"

python3 scripts/compare_visits.py "$scratch/a-build/korvane" "$scratch/b-build/korvane" \
  "$scratch/game" "$scratch/visits"
