#!/usr/bin/env bash
# Builds the Debian package (korvane_VERSION_ARCH.deb) with CPack and prints its path.
# Usage: scripts/build_package.sh [BUILD-DIR]
#   BUILD-DIR  a build to package as it is (CI packages its test build); by default a
#              build of the program alone (optimised, stripped in the package), in
#              build-package/
set -euo pipefail
cd "$(dirname "$0")/.."

# dpkg-shlibdeps (dpkg-dev) and file let CPack compute the library dependencies.
# What the installation prints goes to standard error: standard output is the path alone.
scripts/install_packages.sh dpkg-dev file >&2
if [ $# -gt 0 ]; then
  build_dir=$1
  if grep -q '^KORVANE_SANITIZE:BOOL=ON' "$build_dir/CMakeCache.txt"; then
    echo "build_package: $build_dir is a sanitizer build; package a normal one" >&2
    exit 1
  fi
else
  build_dir=build-package
  cmake -S . -B "$build_dir" -DKORVANE_TESTS=OFF >/dev/null
fi
cmake --build "$build_dir" -j "${JOBS:-2}" >/dev/null
if ! output=$(cd "$build_dir" && cpack -G DEB 2>&1); then
  echo "$output" >&2
  exit 1
fi
sed -n 's/^CPack: - package: \(.*\) generated\.$/\1/p' <<<"$output"
