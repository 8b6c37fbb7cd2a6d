#!/usr/bin/env bash
# screens.sh: draws doc/screens.png, the RUN MENU and the main menu as the
# launcher shows them on an 80x25 terminal, read back from the end-to-end
# tests' pseudo-terminal.
set -euo pipefail
here=$(cd "$(dirname "$0")/.." && pwd)
dir="$here/build"
bash "$here/scripts/bootstrap.sh" screens
bash "$here/scripts/build.sh" "$dir" -DKESTRAVO_WERROR=ON -DBUILD_TESTING=ON >/dev/null
font=/usr/share/fonts/truetype/dejavu/DejaVuSansMono.ttf
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
"$dir/tests/kestravo_screens" "$font" > "$work/screens.mvg"
convert "mvg:$work/screens.mvg" -strip "$here/doc/screens.png"
echo "screens: $here/doc/screens.png"
