#!/usr/bin/env bash
# Draws the house: the include arrows between the source folders, one line "from -> to
# (files)", counted over every .h and .cc file, tests included. With --check (or its old
# name --loops) it checks the layers instead (see the README's layout) and fails on every
# include that breaks them, one line "file -> included header (layer < layer)":
#   - each folder stands in a layer and includes only its own layer and those below it;
#     a subfolder belongs to its folder's layer (platform/linux is platform);
#   - the code of one machine (platform/linux, platform/windows) is included only from
#     its own folder and from the whole-program tests and fuzz targets;
#   - a folder the table below does not place is an error, so a new one is placed first.
# Usage: scripts/include_graph.sh [--check | --loops]
set -euo pipefail
cd "$(dirname "$0")/.."

# The layers, lowest first. testing/ is test support that includes nothing of the door,
# so every folder's tests may use it; tests/ (whole visits of the real program) and fuzz/
# stand on everything.
layers="testing platform core terminal exits store screens game sysop startup tests fuzz"

sources() { git ls-files -co --exclude-standard '*.h' '*.cc'; }

# "file included" for every include of a door header, in a folder other than the file's.
includes() {
  sources | while read -r file; do
    sed -n 's,^#include "\([a-z_/]*/[a-z_0-9]*\.h\)".*,\1,p' "$file" | sort -u |
      while read -r header; do
        if [ "$(dirname "$header")" != "$(dirname "$file")" ]; then echo "$file $header"; fi
      done
  done
}

if [ $# -eq 0 ]; then
  includes | awk '{from = $1; to = $2; sub(/\/[^\/]*$/, "", from); sub(/\/[^\/]*$/, "", to);
                   print $1, from, to}' | sort -u |
    awk '{print $2 " -> " $3}' | sort | uniq -c | awk '{print $2, $3, $4, "(" $1 ")"}'
  exit 0
fi
if [ "$1" != --check ] && [ "$1" != --loops ]; then
  echo "usage: scripts/include_graph.sh [--check | --loops]" >&2
  exit 2
fi

broken=$(includes | awk -v layers="$layers" '
  BEGIN { n = split(layers, names, " "); for (i = 1; i <= n; ++i) rank[names[i]] = i }
  function folder(path) { sub(/\/[^\/]*$/, "", path); return path }
  function layer(path) { sub(/\/.*$/, "", path); return path }
  # The machine a path belongs to (platform/linux, platform/windows), or "".
  function machine(path) { return path ~ /^platform\/[a-z_]+\// ? folder(path) : "" }
  {
    from = layer($1); to = layer($2)
    if (!(from in rank)) { print $1 " is in a folder of no layer: " from; next }
    if (!(to in rank)) { print $1 " -> " $2 " (a folder of no layer: " to ")"; next }
    if (rank[to] > rank[from]) { print $1 " -> " $2 " (" from " below " to ")"; next }
    own = machine($2)
    if (own != "" && machine($1) != own && from != "tests" && from != "fuzz")
      print $1 " -> " $2 " (" own " is one machine, included only from there and tests/)"
  }')
if [ -n "$broken" ]; then
  echo "$broken"
  exit 1
fi
echo "every include stays in its layer or goes below it"
