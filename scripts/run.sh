#!/usr/bin/env bash
# Builds Kestravo if needed and starts it in this terminal; arguments go to the launcher.
set -euo pipefail
here=$(cd "$(dirname "$0")/.." && pwd)
bash "$here/scripts/build.sh" "$here/build" -DKESTRAVO_WERROR=ON >&2
exec "$here/build/kestravo" "$@"
