#!/usr/bin/env bash
# Draws the house: the include arrows between the source folders, one line "from -> to
# (files)", counted over every .h and .cc file. With --loops it prints instead the pairs of
# folders that include each other, and fails when there is one: the folders stand in
# layers (see the README's layout), each including only those below it.
# Usage: scripts/include_graph.sh [--loops]
set -euo pipefail
cd "$(dirname "$0")/.."

arrows() {
  git ls-files -co --exclude-standard '*.h' '*.cc' | while read -r file; do
    from=$(dirname "$file")
    sed -n 's,^#include "\([a-z_/]*\)/[a-z_0-9]*\.h".*,\1,p' "$file" | sort -u |
      while read -r to; do
        if [ "$to" != "$from" ]; then echo "$from -> $to"; fi
      done
  done | sort | uniq -c | awk '{print $2, $3, $4, "(" $1 ")"}'
}

if [ "${1:-}" != --loops ]; then
  arrows
  exit 0
fi
loops=$(arrows | awk '{seen[$1 " " $3] = 1}
  END {for (pair in seen) {split(pair, f, " ");
         if ((f[2] " " f[1]) in seen && f[1] < f[2]) print f[1], "<->", f[2]}}')
if [ -n "$loops" ]; then
  echo "$loops"
  exit 1
fi
echo "no loops between folders"
