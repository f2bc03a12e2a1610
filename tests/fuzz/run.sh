#!/usr/bin/env bash
# Runs the libFuzzer harnesses of a fuzz build folder, several at a time.
#   run.sh BUILD_DIR SECONDS JOBS [HARNESS...]
# Each harness starts from a working copy of its seed corpus (new inputs it
# finds stay in BUILD_DIR/corpus/<harness>/ for the next run); crashes,
# hangs and memory blow-ups go to BUILD_DIR/findings/<harness>/. Prints the
# executions of each harness and exits non-zero when any harness found
# something.
set -uo pipefail
build=${1:?build folder}
seconds=${2:-600}
jobs=${3:-8}
shift 3 || shift $#
here=$(cd "$(dirname "$0")" && pwd)
harnesses=("$@")
if [[ ${#harnesses[@]} -eq 0 ]]; then
  for dir in "$here"/corpus/*/; do harnesses+=("$(basename "$dir")"); done
fi

export QT_QPA_PLATFORM=offscreen
# Qt's own allocations live as long as the process; leaks are not findings.
export ASAN_OPTIONS=detect_leaks=0:abort_on_error=1:symbolize=1
export UBSAN_OPTIONS=print_stacktrace=1:halt_on_error=1

run_one() {
  local name=$1
  local binary=$build/fuzz/fuzz_$name
  [[ -x $binary ]] || binary=$build/bin/fuzz_$name
  local corpus=$build/corpus/$name findings=$build/findings/$name log=$build/logs/$name.log
  mkdir -p "$corpus" "$findings" "$build/logs"
  cp -n "$here/corpus/$name"/* "$corpus"/ 2>/dev/null || true
  "$binary" "$corpus" "$here/corpus/$name" -max_total_time="$seconds" -timeout=10 -rss_limit_mb=4096 \
    -max_len=65536 -print_final_stats=1 -artifact_prefix="$findings/" >"$log" 2>&1
  local status=$?
  local runs
  runs=$(grep -o 'stat::number_of_executed_units: *[0-9]*' "$log" | grep -o '[0-9]*$' | tail -1)
  if [[ $status -eq 0 ]]; then
    echo "fuzz $name: ${runs:-?} executions in ${seconds}s, no finding"
  else
    echo "fuzz $name: FINDING after ${runs:-?} executions (exit $status), see $log and $findings/"
  fi
  return $status
}

mkdir -p "$build/logs"
for name in "${harnesses[@]}"; do
  while [[ $(jobs -rp | wc -l) -ge $jobs ]]; do wait -n || true; done
  ( run_one "$name" > "$build/logs/$name.summary" 2>&1; echo $? > "$build/logs/$name.status" ) &
done
wait
failed=0
for name in "${harnesses[@]}"; do
  cat "$build/logs/$name.summary"
  [[ $(cat "$build/logs/$name.status" 2>/dev/null) == 0 ]] || failed=1
done
exit $failed
