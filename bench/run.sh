#!/usr/bin/env bash
# Runs every benchmark program built into the given build folder.
set -euo pipefail
build="$1"
shopt -s nullglob
ran=0
for b in "$build"/bin/bench_*; do
  echo "== $(basename "$b")"
  "$b"
  ran=1
done
[[ $ran -eq 1 ]] || echo "no benchmarks built yet"
