#!/usr/bin/env bash
# Checks a built Debian package without installing it (no root needed): unpacks it into a
# scratch root with dpkg-deb -x, runs the program it carries, and checks the manual page,
# the documentation and the control fields; then lintian, which must find nothing to say
# (no error, no warning). Exits non-zero when a check fails.
# Usage: scripts/check_package.sh PACKAGE.deb
set -euo pipefail
cd "$(dirname "$0")/.."

if [ $# -ne 1 ]; then
  echo "usage: scripts/check_package.sh PACKAGE.deb" >&2
  exit 2
fi
deb=$(realpath "$1")
scripts/install_packages.sh groff-base lintian >/dev/null

scratch=$(mktemp -d)
trap 'rm -rf "$scratch"' EXIT
root=$scratch/root
dpkg-deb -x "$deb" "$root"
failed=0
fail() {
  echo "check_package: $*" >&2
  failed=1
}

# The program runs from the scratch root, prints the version the package carries and
# touches nothing in its working folder. The arm64 package's program runs under
# qemu-aarch64, with the arm64 C++ runtime the package depends on.
run=()
architecture=$(dpkg-deb -f "$deb" Architecture)
if [ "$architecture" = arm64 ] && [ "$(dpkg --print-architecture)" != arm64 ]; then
  scripts/install_packages.sh qemu-user libstdc++6:arm64 >/dev/null
  run=(timeout 60 qemu-aarch64)
fi
version=$(dpkg-deb -f "$deb" Version)
mkdir "$scratch/work"
printed=$(cd "$scratch/work" && "${run[@]}" "$root/usr/games/korvane" --version) ||
  fail "korvane --version failed"
[ "$(head -n 1 <<<"$printed")" = "Korvane V$version" ] ||
  fail "--version printed '$printed', the package is version $version"
grep -q '^Copyright (c) 2026 the Korvane authors' <<<"$printed" ||
  fail "--version printed no copyright line"
[ -z "$(ls -A "$scratch/work")" ] || fail "--version left files behind"

# The one program, in games/ as Debian has it: no tests and no fuzz targets.
programs=$(cd "$root" && find . -type f -perm -u+x ! -path './usr/share/doc/*' | sort)
[ "$programs" = "./usr/games/korvane" ] || fail "programs in the package: $programs"

# The library dependencies name the ncursesw runtime.
dpkg-deb -f "$deb" Depends | grep -q 'libncursesw6' || fail "Depends does not name libncursesw6"

# The manual page renders without warnings in section 6.
man_page=$root/usr/share/man/man6/korvane.6.gz
if [ -f "$man_page" ]; then
  warnings=$(zcat "$man_page" | groff -man -ww -z -Tutf8 2>&1)
  [ -z "$warnings" ] || fail "manual page warnings: $warnings"
  zcat "$man_page" | grep -q '^\.TH KORVANE 6 ' || fail "the manual page is not korvane(6)"
else
  fail "no manual page usr/share/man/man6/korvane.6.gz"
fi

# The licence and the example set-ups, their scripts still executable.
doc=$root/usr/share/doc/korvane
[ -f "$doc/copyright" ] || fail "no usr/share/doc/korvane/copyright"
[ -f "$doc/examples/korvane.cfg" ] || fail "no example configuration file"
for script in mystic/korvane-mystic.sh talisman/korvane-talisman.sh telnet/korvane-telnet.sh; do
  [ -x "$doc/examples/$script" ] || fail "examples/$script is missing or not executable"
done

# The changelog's latest entry is this version, signed with the Maintainer's address.
changelog=$doc/changelog.gz
if [ -f "$changelog" ]; then
  entries=$(zcat "$changelog")
  [[ "$(head -n 1 <<<"$entries")" == "korvane ($version) "* ]] ||
    fail "the changelog's latest entry is not version $version"
  maintainer=$(dpkg-deb -f "$deb" Maintainer)
  [[ "$(grep -m 1 '^ -- ' <<<"$entries")" == " -- $maintainer  "* ]] ||
    fail "the changelog's latest entry is not signed by the Maintainer, $maintainer"
else
  fail "no usr/share/doc/korvane/changelog.gz"
fi

# Debian's own checks of a package, with the informational tags, among which lintian
# reports a program built without Debian's hardening (hardening-no-bindnow,
# hardening-no-fortify-functions): anything it prints fails, except its remark on being
# run as root.
lintian_status=0
findings=$(lintian --display-info --fail-on error,warning,info "$deb" 2>&1) || lintian_status=$?
findings=$(grep -v '^running with root privileges is not recommended!$' <<<"$findings" || true)
if [ "$lintian_status" -ne 0 ] || [ -n "$findings" ]; then
  fail "lintian (status $lintian_status): $findings"
fi

if [ "$failed" -ne 0 ]; then
  exit 1
fi
echo "check_package: $(basename "$deb") unpacks, runs, carries its manual page, changelog" \
  "and examples, and lintian finds nothing"
