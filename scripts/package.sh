#!/usr/bin/env bash
# package.sh: the Debian package of the tested build (build/, the same
# binaries the tests run) in build/package, checked by lintian. Prints the
# package's path last.
set -euo pipefail
here=$(cd "$(dirname "$0")/.." && pwd)
dir="$here/build"
bash "$here/scripts/bootstrap.sh" package
# The package's programs look for the system menus where it ships their
# directory: /etc/kestravo, the sysconfdir of its /usr.
bash "$here/scripts/build.sh" "$dir" -DKESTRAVO_WERROR=ON -DKESTRAVO_SYSTEM_DIR=/etc/kestravo >/dev/null
out="$dir/package"
rm -rf "$out"
mkdir -p "$out"
(cd "$dir" && cpack -G DEB -B "$out" >/dev/null)
deb=$(ls "$out"/kestravo_*.deb)
# Any error or warning fails; the lower levels are shown.
report=$(lintian --no-tag-display-limit -I "$deb" 2>&1 | grep -v -e 'root privileges' -e 'tag-display-limit' || true)
[ -z "$report" ] || echo "$report" >&2
if echo "$report" | grep -q '^[EW]: '; then
  echo "package: lintian found errors or warnings in $deb" >&2
  exit 1
fi
echo "package: lintian $(lintian --version | sed 's/^Lintian v//'): no errors or warnings" >&2
echo "$deb"
