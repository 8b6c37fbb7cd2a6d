#!/usr/bin/env bash
# fuzz.sh TARGET SECONDS: builds the fuzz targets (clang, ASan + UBSan, in
# build-fuzz) and runs TARGET for that long from its seeds in fuzz/corpus/TARGET.
# What it finds on the way stays in build-fuzz/corpus/TARGET; an input that
# breaks a check or crashes is kept in build-fuzz/crashes/ and fails the run.
# fuzz.sh --list: the target names, one a line.
set -euo pipefail
here=$(cd "$(dirname "$0")/.." && pwd)
if [ "${1:-}" = "--list" ]; then
  for f in "$here"/fuzz/*.cpp; do basename "$f" .cpp; done
  exit 0
fi
if [ $# -ne 2 ] || [ ! -f "$here/fuzz/$1.cpp" ] || ! [[ $2 =~ ^[0-9]+$ ]]; then
  echo "usage: fuzz.sh TARGET SECONDS   (targets: fuzz.sh --list)" >&2
  exit 2
fi
target=$1
seconds=$2
dir="$here/build-fuzz"
bash "$here/scripts/bootstrap.sh" fuzz
bash "$here/scripts/build.sh" "$dir" -DKESTRAVO_FUZZ=ON -DCMAKE_CXX_COMPILER=clang++-14 \
  -DBUILD_TESTING=OFF -DKESTRAVO_BENCH=OFF -DCMAKE_BUILD_TYPE=RelWithDebInfo >/dev/null
corpus="$dir/corpus/$target"
crashes="$dir/crashes"
scratch="$dir/tmp/$target"
mkdir -p "$corpus" "$crashes"
rm -rf "$scratch"
mkdir -p "$scratch"
export TMPDIR="$scratch"  # the targets' private drives
export ASAN_OPTIONS=detect_leaks=1:abort_on_error=1
export UBSAN_OPTIONS=print_stacktrace=1:halt_on_error=1
command -v llvm-symbolizer-14 >/dev/null && export ASAN_SYMBOLIZER_PATH=$(command -v llvm-symbolizer-14)
status=0
"$dir/fuzz/fuzz_$target" -max_total_time="$seconds" -print_final_stats=1 \
  -artifact_prefix="$crashes/$target-" "$corpus" "$here/fuzz/corpus/$target" || status=$?
rm -rf "$scratch"
exit "$status"
