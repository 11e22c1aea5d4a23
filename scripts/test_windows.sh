#!/usr/bin/env bash
# Builds the Windows program and test programs (scripts/build_windows.sh --tests) and runs
# every test program, build-windows/*_tests.exe, under Wine, in a Wine prefix of their own
# in build-windows/wine-prefix (made on the first run, in about 16 seconds); then the Linux
# suite's visits of the real korvane.exe through the stand-in BBS. Fails when any test
# fails.
# Usage: scripts/test_windows.sh [GTEST OPTION...]   (passed to every test program)
set -euo pipefail
cd "$(dirname "$0")/.."

scripts/install_packages.sh wine64 bsdutils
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
  # In a pseudo-terminal, so that the tests of the console have one to draw on.
  script -qec "$(printf '%q ' "$wine" "$program" "$@")" /dev/null || failed+=("$program")
done

echo "== the Windows program's visits, driven from Linux"
if [ ! -x build/korvane_tests ]; then
  cmake -S . -B build -DKORVANE_WERROR=ON >/dev/null
  cmake --build build -j "${JOBS:-2}" --target korvane_tests
fi
KORVANE_WINDOWS_BUILD=build-windows KORVANE_WINE="$wine" \
  ./build/korvane_tests --gtest_filter='WindowsVisit.*' || failed+=("WindowsVisit")
if [ ${#failed[@]} -gt 0 ]; then
  echo "test_windows: failed: ${failed[*]}" >&2
  exit 1
fi
