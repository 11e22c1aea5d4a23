#!/usr/bin/env bash
# Builds the fuzz targets in build-fuzz/ and runs each one for a while, starting from a
# copy of its seed corpus in fuzz/corpus/TARGET/, so the repository is left unchanged.
# Fails when any target finds something: a crash, a sanitizer report, an exception other
# than the door's own failure, or an input that runs longer than ten seconds.
# Usage: scripts/fuzz.sh [SECONDS] [TARGET...]
#   SECONDS  fuzzing time per target (default 60)
#   TARGET   e.g. drop_file (default: every fuzz/*_fuzz.cc)
# JOBS sets the build's parallel jobs (default 2). A target's log is build-fuzz/run/TARGET.log
# and what it found is kept in build-fuzz/findings/TARGET/; once fixed, add the input to
# fuzz/corpus/TARGET/ as a regression case.
set -euo pipefail
cd "$(dirname "$0")/.."

seconds=${1:-60}
[ $# -gt 0 ] && shift
if ! [[ "$seconds" =~ ^[0-9]+$ ]] || [ "$seconds" -lt 1 ]; then
  echo "usage: scripts/fuzz.sh [SECONDS] [TARGET...]" >&2
  exit 2
fi
targets=("$@")
if [ ${#targets[@]} -eq 0 ]; then
  for source in fuzz/*_fuzz.cc; do
    name=$(basename "$source" .cc)
    targets+=("${name%_fuzz}")
  done
fi

# libclang-rt-dev holds libFuzzer and the sanitizers; llvm the symbolizer for their reports.
scripts/install_packages.sh clang libclang-rt-dev llvm
cmake -S . -B build-fuzz -DKORVANE_FUZZ=ON -DCMAKE_CXX_COMPILER=clang++
cmake --build build-fuzz -j "${JOBS:-2}"

root=$(pwd)/build-fuzz
# Most targets write their input to a file for the door to read: their scratch
# directories go into memory when the machine has /dev/shm, many times faster than disk.
if [ -d /dev/shm ] && [ -w /dev/shm ]; then
  TMPDIR=$(mktemp -d /dev/shm/korvane-fuzz.XXXXXX)
  trap 'rm -rf "$TMPDIR"' EXIT
else
  TMPDIR="$root/tmp"
  mkdir -p "$TMPDIR"
fi
export TMPDIR

failed=()
for target in "${targets[@]}"; do
  binary="$root/fuzz/${target}_fuzz"
  seeds="fuzz/corpus/$target"
  if [ ! -x "$binary" ] || [ ! -d "$seeds" ]; then
    echo "no fuzz target or corpus named $target" >&2
    failed+=("$target")
    continue
  fi
  run="$root/run/$target"
  findings="$root/findings/$target"
  rm -rf "$run" "$findings"
  mkdir -p "$run" "$findings"
  cp -r "$seeds" "$run/corpus"

  status=0
  "$binary" -max_total_time="$seconds" -timeout=10 -print_final_stats=1 \
    -artifact_prefix="$findings/" "$run/corpus" >"$run.log" 2>&1 || status=$?
  runs=$(sed -n 's/^stat::number_of_executed_units: *//p' "$run.log")
  if [ "$status" -eq 0 ]; then
    echo "$target: ${runs:-?} runs in ${seconds} s, nothing found"
  else
    echo "$target: FOUND SOMETHING (status $status); input in $findings/, log $run.log"
    grep -E "ERROR|SUMMARY|runtime error|terminate|fuzz check failed|Test unit written" \
      "$run.log" | head -n 20 || true
    failed+=("$target")
  fi
done

echo "fuzz: $((${#targets[@]} - ${#failed[@]})) passed, ${#failed[@]} failed"
if [ ${#failed[@]} -gt 0 ]; then
  echo "fuzzing failed: ${failed[*]}" >&2
  exit 1
fi
