#!/usr/bin/env bash
# Installs the Debian packages the build and the tests need, only when one is missing.
set -euo pipefail
# clang-14 with its runtime libraries builds the fuzz targets (libFuzzer and the
# sanitizers); llvm-14 has the symbolizer for their reports.
# tmux and screen are terminals the end-to-end tests draw in.
packages=(g++ cmake make pkg-config libncurses-dev libgtest-dev libvterm-dev clang-14 libclang-rt-14-dev llvm-14
          tmux screen)
missing=()
for p in "${packages[@]}"; do
  dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q "install ok installed" || missing+=("$p")
done
[ ${#missing[@]} -eq 0 ] && exit 0
echo "bootstrap: installing ${missing[*]}" >&2
SUDO=""
[ "$(id -u)" -ne 0 ] && SUDO="sudo"
$SUDO apt-get update -q
DEBIAN_FRONTEND=noninteractive $SUDO apt-get install -y -q "${missing[@]}"
