#!/usr/bin/env bash
# Runs the 64-bit ARM build (scripts/build_arm64.sh) on an x86-64 machine under
# qemu-aarch64: its --version, then one scripted visit with the caller on standard I/O,
# in which a new player places a fleet and leaves through the top ten. Checks the exit
# status, the caller's bytes (the title with its code-page-437 box drawing as single
# bytes, the fleet grid, the top ten) and the record written to the player file, whose
# name and shots letter are bytes above 127 (char is unsigned on ARM). Every run of the
# program is bounded by a timeout, so a hang fails instead of stopping CI.
# Usage: scripts/check_arm64.sh KORVANE-ARM64-BINARY
set -euo pipefail
export LC_ALL=C  # the checks compare bytes

if [ $# -ne 1 ]; then
  echo "usage: scripts/check_arm64.sh KORVANE-ARM64-BINARY" >&2
  exit 2
fi
binary=$(realpath "$1")
scripts=$(dirname "$(realpath "$0")")
# The emulator, and the C++ runtime the program needs as on an arm64 machine (the cross
# compiler's copy lies outside the ARM loader's search path).
"$scripts/install_packages.sh" qemu-user libstdc++6:arm64 >/dev/null
run=(timeout 60 qemu-aarch64 "$binary")

scratch=$(mktemp -d)
trap 'rm -rf "$scratch"' EXIT
failed=0
fail() {
  echo "check_arm64: $*" >&2
  failed=1
}

version=$(cd "$scratch" && "${run[@]}" --version) || fail "korvane --version failed"
grep -q '^Korvane V' <<<"$version" || fail "--version printed '$version'"

# A caller whose name has a code-page-437 letter above 127 (0x81, u with diaeresis), and
# 100 shots a day, so the stored shots letter is 'A' + 100 = 0xA5.
"$scripts/door_sys.sh" COM1: $'J\x81rgen Holt' 60 >"$scratch/DOOR.SYS"
printf '%s\r\n' "Demo Sysop" "Korvane Demo BBS" 3 ".\\" 19200 ".\\" KORVANE.BLT KORVANE.ANS 100 \
  unused >"$scratch/korvane.cfg"
# Enter leaves the title. The grid cursor starts in the top left corner and ends each
# placement on the ship's far end: each ship is locked with 5 and pointed right with 6,
# the next one starts a row down (2). The fleet then lies on rows 1 to 5, each ship
# beginning in the column where the one above ends. "!" leaves the opponent list, Enter
# the top ten.
printf '\r56256256256256!\r' >"$scratch/keys"
status=0
(cd "$scratch" &&
  "${run[@]}" --stdio --drop-file DOOR.SYS korvane.cfg <keys >caller.bytes 2>visit.err) ||
  status=$?
if [ "$status" -ne 0 ]; then
  fail "the visit ended with status $status"
  cat "$scratch/visit.err" "$scratch/REPORT.ERR" >&2 2>/dev/null || true
fi

caller=$scratch/caller.bytes
for text in "Rule The Seas Of This Board!" $'\xc9\xcd\xcd\xcd\xcb' "J"$'\x81'"RGEN HOLT" Venmark; do
  grep -qaF -- "$text" "$caller" || fail "the caller's bytes lack '$text'"
done

rows=(111110000000000 000011110000000 000000011100000 000000000111000 000000000001100)
grid=$(printf '%s' "${rows[@]}")$(printf '0%.0s' {1..150})
players=$scratch/KORVANE.PLR
if [ -f "$players" ]; then
  record=$(head -c 255 "$players")
  [ "$(stat -c %s "$players")" -eq 255 ] || fail "the player file is not one 255-byte record"
  [ "${record:3:20}" = "$(printf '%-20s' $'J\x81RGEN HOLT')" ] ||
    fail "the stored name is '${record:3:20}'"
  [ "${record:23:225}" = "$grid" ] || fail "the stored grid is ${record:23:225}"
  [ "${record:254:1}" = $'\xa5' ] || fail "the stored shots letter is '${record:254:1}'"
else
  fail "no player file was written"
fi

if [ "$failed" -ne 0 ]; then
  exit 1
fi
echo "check_arm64: $(head -n 1 <<<"$version") ran under qemu-aarch64: a visit placed a fleet and stored it"
