#!/usr/bin/env bash
# bootstrap.sh PURPOSE...: installs the Debian packages one or more purposes
# need (scripts/packages/PURPOSE: run, test, bench, fuzz, package), only those
# that are missing. Every purpose includes run, what building needs.
set -euo pipefail
here=$(cd "$(dirname "$0")" && pwd)
[ $# -gt 0 ] || { echo "usage: bootstrap.sh PURPOSE... ($(ls "$here/packages" | tr '\n' ' '))" >&2; exit 2; }
packages=()
for purpose in run "$@"; do
  list="$here/packages/$purpose"
  [ -f "$list" ] || { echo "bootstrap: no package list $purpose" >&2; exit 2; }
  while read -r p; do
    packages+=("$p")
  done < <(sed -e 's/#.*//' -e '/^[[:space:]]*$/d' "$list")
done
missing=()
for p in $(printf '%s\n' "${packages[@]}" | sort -u); do
  dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q "install ok installed" || missing+=("$p")
done
[ ${#missing[@]} -eq 0 ] && exit 0
echo "bootstrap: installing ${missing[*]}" >&2
SUDO=""
[ "$(id -u)" -ne 0 ] && SUDO="sudo"
$SUDO apt-get update -q
DEBIAN_FRONTEND=noninteractive $SUDO apt-get install -y -q "${missing[@]}"
