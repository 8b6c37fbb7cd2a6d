#!/usr/bin/env bash
# build.sh DIR [cmake options...]: configures and builds into DIR (what the
# options ask for; packages first from scripts/bootstrap.sh of the caller's
# purpose). JOBS sets the build's parallelism (default: every processor).
set -euo pipefail
here=$(cd "$(dirname "$0")/.." && pwd)
dir=$1; shift
# Configured every time, so that the options given (warnings as errors, the
# sanitizers, which parts are built) always hold, whichever command built
# the directory first.
cmake -S "$here" -B "$dir" "$@"
cmake --build "$dir" -j "${JOBS:-$(nproc)}"
