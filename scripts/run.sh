#!/usr/bin/env bash
# Builds the launcher and its companions if needed (no tests, benchmarks or
# fuzz targets) and starts it in this terminal; arguments go to the launcher.
set -euo pipefail
here=$(cd "$(dirname "$0")/.." && pwd)
bash "$here/scripts/bootstrap.sh" run >&2
bash "$here/scripts/build.sh" "$here/build" -DKESTRAVO_WERROR=ON -DBUILD_TESTING=OFF -DKESTRAVO_BENCH=OFF >&2
exec "$here/build/kestravo" "$@"
