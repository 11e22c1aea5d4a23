#!/usr/bin/env bash
# Cross-builds the door for 64-bit ARM Linux (Raspberry Pi OS, Debian arm64) on an x86-64
# Debian machine, in build-arm64/, and prints the program's path as the last line. The
# program alone, optimised: the tests are not built (they run on x86-64, with char
# unsigned as on ARM, in ./test.sh --sanitize).
# Usage: scripts/build_arm64.sh [--package]
#   --package  also builds the arm64 Debian package there, and prints its path before the
#              program's
set -euo pipefail
cd "$(dirname "$0")/.."

package=false
case "${1:-}" in
  "") ;;
  --package) package=true ;;
  *) echo "usage: scripts/build_arm64.sh [--package]" >&2; exit 2 ;;
esac

# The cross compiler, and ncursesw's arm64 headers and libraries through multiarch; with
# --package also the arm64 C++ runtime, in which dpkg-shlibdeps finds libstdc++.so.6 for
# the package's dependencies (a fresh machine has it only for amd64).
# What the installation prints goes to standard error: standard output is the paths alone.
packages=(g++-aarch64-linux-gnu libncurses-dev:arm64)
$package && packages+=(libstdc++6:arm64)
scripts/install_packages.sh "${packages[@]}" >&2

build_dir=build-arm64
cmake -S . -B "$build_dir" --toolchain cmake/aarch64-linux-gnu.cmake --no-warn-unused-cli \
  -DKORVANE_TESTS=OFF -DKORVANE_WERROR=ON >/dev/null
if $package; then
  # Built with Debian's flags, as the package must be.
  scripts/build_package.sh "$build_dir"
else
  cmake --build "$build_dir" -j "${JOBS:-2}" >/dev/null
fi
realpath "$build_dir/korvane"
