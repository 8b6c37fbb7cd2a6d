#!/usr/bin/env bash
# Builds and runs every test. With --sanitize: in an AddressSanitizer + UBSan build.
set -euo pipefail
here=$(cd "$(dirname "$0")/.." && pwd)
dir="$here/build"
opts=(-DKESTRAVO_WERROR=ON -DBUILD_TESTING=ON -DKESTRAVO_BENCH=ON)
if [ "${1:-}" = "--sanitize" ]; then
  dir="$here/build-asan"
  opts+=(-DKESTRAVO_SANITIZE=ON -DCMAKE_BUILD_TYPE=Debug)
  export ASAN_OPTIONS=detect_leaks=1:abort_on_error=1
  export UBSAN_OPTIONS=print_stacktrace=1:halt_on_error=1
else
  # build/ is what scripts/package.sh packages: configured as it configures
  # it, so that the package holds the very binaries tested here.
  opts+=(-DKESTRAVO_SYSTEM_DIR=/etc/kestravo)
fi
bash "$here/scripts/bootstrap.sh" test
bash "$here/scripts/build.sh" "$dir" "${opts[@]}"
cd "$dir"
ctest --output-on-failure -j "${JOBS:-$(nproc)}"
