#!/usr/bin/env bash
# build.sh DIR [cmake options...]: configures and builds into DIR.
set -euo pipefail
here=$(cd "$(dirname "$0")/.." && pwd)
dir=$1; shift
bash "$here/scripts/bootstrap.sh"
# Configured every time, so that the options given (warnings as errors, the
# sanitizers) always hold, whichever command built the directory first.
cmake -S "$here" -B "$dir" "$@" >/dev/null
cmake --build "$dir" -j "${JOBS:-$(nproc)}"
