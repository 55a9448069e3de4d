#!/usr/bin/env bash
# The fuzz targets' short pass of scripts/test.sh: builds build-fuzz, then
# runs each target over its corpus (tests/fuzz/corpus/TARGET) and a fixed
# number of mutations of it, with a fixed seed, J at a time (all cores by
# default; scripts/fuzz-smoke.sh [--jobs J]). A crash, leak, undefined
# behaviour or time-out fails it and prints the input. The corpus is only
# read: new inputs go to a scratch directory.
set -euo pipefail
cd "$(dirname "$0")/.."
. scripts/fuzz-lib.sh

jobs=$(nproc)
if [ "${1:-}" = --jobs ]; then jobs=$2; fi

# Executions a target: a few seconds each on one core. The weights file is
# megabytes an input, far slower than the text readers.
runs_of() {
  case $1 in
    weights_file) echo 60 ;;
    game_file | move_record) echo 5000 ;;
    *) echo 20000 ;;
  esac
}

fuzz_build_targets "$jobs"
scratch=$fuzz_build/smoke
rm -rf "$scratch"
mapfile -t targets < <(fuzz_all_targets)

run_one() {
  local t=$1 dir=$scratch/$1
  mkdir -p "$dir/new"
  if "$fuzz_build/bin/${t}_fuzz" "$dir/new" "$fuzz_corpus/$t" -runs="$(runs_of "$t")" -seed=1 \
    -timeout=10 -artifact_prefix="$dir/" >"$dir/log" 2>&1; then
    echo "fuzz-smoke: $t: $(fuzz_stats "$dir/log")"
  else
    echo "fuzz-smoke: $t FAILED"
    tail -30 "$dir/log"
    fuzz_show_artifacts "$dir" || true
    return 1
  fi
}

running=0
failed=0
pids=()
for t in "${targets[@]}"; do
  run_one "$t" &
  pids+=($!)
  running=$((running + 1))
  if [ "$running" -ge "$jobs" ]; then
    wait -n || failed=1
    running=$((running - 1))
  fi
done
while [ "$running" -gt 0 ]; do
  wait -n || failed=1
  running=$((running - 1))
done
exit $failed
