#!/usr/bin/env bash
# Cross-builds the door for 64-bit Windows on an x86-64 Debian machine with MinGW-w64, in
# build-windows/, checks that the program names no DLL beyond Windows' own (the C and C++
# runtimes are linked in), and prints the program's path as the last line.
# Usage: scripts/build_windows.sh [--tests]
#   --tests  also builds the Windows test programs (build-windows/*_tests.exe) and the
#            stand-in BBS, which scripts/test_windows.sh runs under Wine
set -euo pipefail
cd "$(dirname "$0")/.."

tests=false
case "${1:-}" in
  "") ;;
  --tests) tests=true ;;
  *) echo "usage: scripts/build_windows.sh [--tests]" >&2; exit 2 ;;
esac

# The -posix compiler is the one with std::thread; GoogleTest is built from Debian's
# sources. What the installation prints goes to standard error: standard output is the
# path alone.
scripts/install_packages.sh g++-mingw-w64-x86-64-posix googletest >&2

build_dir=build-windows
cmake -S . -B "$build_dir" --toolchain cmake/x86_64-w64-mingw32.cmake --no-warn-unused-cli \
  -DKORVANE_TESTS="$($tests && echo ON || echo OFF)" -DKORVANE_WERROR=ON >/dev/null
targets=(korvane)
$tests && targets+=(korvane_tests standin_bbs)
cmake --build "$build_dir" -j "${JOBS:-2}" --target "${targets[@]}" >&2
program=$build_dir/korvane.exe

# Only DLLs that every Windows installation has.
system_dlls='^(kernel32|user32|advapi32|shell32|ole32|oleaut32|ws2_32|wsock32|mswsock|msvcrt|ucrtbase|ntdll|gdi32|shlwapi|userenv|bcrypt|crypt32|secur32|iphlpapi|winmm|version|psapi|dbghelp|comdlg32|api-ms-win-[a-z0-9-]+)\.dll$'
for exe in "$build_dir"/*.exe; do
  foreign=$(x86_64-w64-mingw32-objdump -p "$exe" | sed -n 's/^\s*DLL Name: //p' |
    tr 'A-Z' 'a-z' | grep -Ev "$system_dlls" || true)
  if [ -n "$foreign" ]; then
    echo "build_windows: $exe needs DLLs that Windows does not have: $foreign" >&2
    exit 1
  fi
done
realpath "$program"
