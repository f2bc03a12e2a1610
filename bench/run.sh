#!/usr/bin/env bash
# Runs the benchmark programs of a build folder on one generated data set.
#
#   bench/run.sh <build folder> [program ...]
#
# The data set (10,000 notes, 100,000 items in each organizer list, a 5 MB
# note) is generated once into <build folder>/bench-data and handed to every
# program in QV_BENCH_DATA; it is reused while its counts and day match.
set -euo pipefail
build="$1"
shift
export QT_QPA_PLATFORM="${QT_QPA_PLATFORM:-offscreen}"
export QV_BENCH_DATA="${QV_BENCH_DATA:-$(cd "$build" && pwd)/bench-data}"
mkdir -p "$QV_BENCH_DATA"
"$build/bin/generate_data" "$QV_BENCH_DATA/n10000-i100000-l5242880" 10000 100000 5

if [[ $# -gt 0 ]]; then
  programs=()
  for name in "$@"; do programs+=("$build/bin/$name"); done
else
  shopt -s nullglob
  programs=("$build"/bin/bench_*)
fi
[[ ${#programs[@]} -gt 0 ]] || { echo "no benchmarks built yet"; exit 1; }

failed=()
for b in "${programs[@]}"; do
  # What the previous program wrote reaches the disk first, so its
  # write-back does not run into the next program's figures.
  sync
  echo "== $(basename "$b")"
  start=$SECONDS
  # Qt's notes about the offscreen platform are not figures.
  if ! "$b" 2> >(grep -v -e 'propagateSizeHints' -e 'XDG_RUNTIME_DIR' >&2); then
    failed+=("$(basename "$b")")
  fi
  echo "   ($((SECONDS - start)) s)"
done
if [[ ${#failed[@]} -gt 0 ]]; then
  echo "over a limit or failed: ${failed[*]}"
  exit 1
fi
