#!/usr/bin/env bash
# Builds the Windows test programs (scripts/build_windows.sh --tests) and runs every one,
# build-windows/*_tests.exe, under Wine, in a Wine prefix of their own in
# build-windows/wine-prefix (made on the first run, in about 16 seconds). Fails when any
# test fails.
# Usage: scripts/test_windows.sh [GTEST OPTION...]   (passed to every test program)
set -euo pipefail
cd "$(dirname "$0")/.."

scripts/install_packages.sh wine64
scripts/build_windows.sh --tests >/dev/null

# Debian's wine64 package keeps the loader off the PATH.
wine=$(dpkg -L wine64 | grep -E '/wine64$' | head -n 1)
export WINEPREFIX=$PWD/build-windows/wine-prefix
export WINEDEBUG=-all
# No Mono or Gecko: a prefix made without asking to install them.
export WINEDLLOVERRIDES="mscoree,mshtml="

failed=()
for program in build-windows/*_tests.exe; do
  echo "== $program (under Wine)"
  "$wine" "$program" "$@" || failed+=("$program")
done
if [ ${#failed[@]} -gt 0 ]; then
  echo "test_windows: failed: ${failed[*]}" >&2
  exit 1
fi
