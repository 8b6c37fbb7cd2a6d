#!/usr/bin/env bash
# Builds and runs every benchmark program (bench_*); fails when any of them fails.
set -euo pipefail
here=$(cd "$(dirname "$0")/.." && pwd)
dir="$here/build"
bash "$here/scripts/bootstrap.sh" bench
bash "$here/scripts/build.sh" "$dir" -DKESTRAVO_WERROR=ON -DKESTRAVO_BENCH=ON >/dev/null
status=0
found=0
for bench in "$dir"/bench/bench_*; do
  [ -x "$bench" ] || continue
  found=1
  echo "== $(basename "$bench")"
  "$bench" || { echo "!! $(basename "$bench") failed" >&2; status=1; }
done
[ "$found" -eq 1 ] || { echo "bench: no benchmark programs in $dir/bench" >&2; exit 1; }
exit "$status"
