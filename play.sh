#!/usr/bin/env bash
# Builds the door and starts a local visit in the demo folder (the configuration file
# demo/LOCAL). Extra arguments go to the door before the word LOCAL.
set -euo pipefail
cd "$(dirname "$0")"

scripts/install_packages.sh
cmake -S . -B build >/dev/null
cmake --build build -j "${JOBS:-2}"
cd demo
exec ../build/korvane "$@" LOCAL
