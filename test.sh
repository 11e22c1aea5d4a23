#!/usr/bin/env bash
# Builds the door and runs the whole test suite.
# Usage: ./test.sh [--sanitize] [--werror]
#   --sanitize  AddressSanitizer and UndefinedBehaviorSanitizer build, in build-sanitize/,
#               with char unsigned as on ARM (-funsigned-char)
#   --werror    warnings are errors
# JOBS sets the build's parallel jobs (default 2).
set -euo pipefail
cd "$(dirname "$0")"

build_dir=build
options=()
for argument in "$@"; do
  case "$argument" in
    --sanitize) build_dir=build-sanitize; options+=(-DKORVANE_SANITIZE=ON -DKORVANE_UNSIGNED_CHAR=ON) ;;
    --werror) options+=(-DKORVANE_WERROR=ON) ;;
    *) echo "usage: ./test.sh [--sanitize] [--werror]" >&2; exit 2 ;;
  esac
done

# nodejs: the ENiGMA RLogin module's test; strace: the bulletin test traces the door's system calls
scripts/install_packages.sh nodejs strace
cmake -S . -B "$build_dir" "${options[@]}"
cmake --build "$build_dir" -j "${JOBS:-2}"
ctest --test-dir "$build_dir" --output-on-failure -j "${JOBS:-2}"
