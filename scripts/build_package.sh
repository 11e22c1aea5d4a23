#!/usr/bin/env bash
# Builds the Debian package (korvane_VERSION_ARCH.deb) with CPack and prints its path: a
# build of the program alone in build-package/, with the compiler and linker flags that
# Debian builds its packages with (dpkg-buildflags, all hardening on: stack protector,
# fortified functions, read-only relocations bound at start-up), stripped in the package.
# Usage: scripts/build_package.sh [BUILD-DIR]
#   BUILD-DIR  another build folder, configured before (the ARM cross build): it takes the
#              same flags and is packaged for its own architecture
set -euo pipefail
cd "$(dirname "$0")/.."

# dpkg-buildflags and dpkg-shlibdeps (dpkg-dev) and file, with which CPack computes the
# library dependencies. What the installation prints goes to standard error: standard
# output is the path alone.
scripts/install_packages.sh dpkg-dev file >&2
build_dir=${1:-build-package}
if grep -qs '^KORVANE_SANITIZE:BOOL=ON' "$build_dir/CMakeCache.txt"; then
  echo "build_package: $build_dir is a sanitizer build; package a normal one" >&2
  exit 1
fi
flags() { DEB_BUILD_MAINT_OPTIONS=hardening=+all dpkg-buildflags --get "$1"; }
# Given on every run, so that a build folder configured before takes them too.
cmake -S . -B "$build_dir" -DKORVANE_TESTS=OFF \
  -DCMAKE_CXX_FLAGS="$(flags CPPFLAGS) $(flags CXXFLAGS)" \
  -DCMAKE_EXE_LINKER_FLAGS="$(flags LDFLAGS)" >/dev/null
cmake --build "$build_dir" -j "${JOBS:-2}" >/dev/null
if ! output=$(cd "$build_dir" && cpack -G DEB 2>&1); then
  echo "$output" >&2
  exit 1
fi
sed -n 's/^CPack: - package: \(.*\) generated\.$/\1/p' <<<"$output"
