#!/usr/bin/env bash
# The long fuzz run: scripts/fuzz.sh [--seconds S] [--jobs J] [TARGET...]
# builds build-fuzz (clang's libFuzzer, ASan and UBSan), runs every target of
# tests/fuzz (or those named) for S seconds (600 by default), J at a time on a
# core each (4 by default), from its corpus in tests/fuzz/corpus/TARGET, and
# then merges what it found that adds coverage into that corpus (-merge=1).
# Each run's log and any crash, leak or time-out input stay in
# build-fuzz/runs/TARGET; one of those fails the run (status 1) and is
# printed. The pre-release run: scripts/fuzz.sh --seconds 3600 --jobs 6.
set -euo pipefail
cd "$(dirname "$0")/.."
. scripts/fuzz-lib.sh

seconds=600
jobs=4
targets=()
while [ $# -gt 0 ]; do
  case $1 in
    --seconds) seconds=$2; shift 2 ;;
    --jobs) jobs=$2; shift 2 ;;
    -h|--help) sed -n '2,10p' "$0" | sed 's/^# \{0,1\}//'; exit 0 ;;
    -*) echo "fuzz.sh: unknown option $1" >&2; exit 2 ;;
    *) targets+=("$1"); shift ;;
  esac
done
[ ${#targets[@]} -gt 0 ] || mapfile -t targets < <(fuzz_all_targets)
for t in "${targets[@]}"; do
  [ -d "$fuzz_corpus/$t" ] || { echo "fuzz.sh: no target $t (no $fuzz_corpus/$t)" >&2; exit 2; }
done
command -v clang++ >/dev/null || { echo "fuzz.sh: clang++ is needed" >&2; exit 2; }

fuzz_build_targets "$jobs"

# One target: S seconds, new inputs into runs/TARGET/new, the corpus read.
run_one() {
  local t=$1 dir=$fuzz_build/runs/$1
  rm -rf "$dir"
  mkdir -p "$dir/new"
  "$fuzz_build/bin/${t}_fuzz" "$dir/new" "$fuzz_corpus/$t" -max_total_time="$seconds" \
    -timeout=10 -print_final_stats=1 -artifact_prefix="$dir/" >"$dir/log" 2>&1 || true
}

echo "fuzz: ${#targets[@]} targets, $seconds s each, $jobs at a time"
running=0
for t in "${targets[@]}"; do
  run_one "$t" &
  running=$((running + 1))
  if [ "$running" -ge "$jobs" ]; then
    wait -n
    running=$((running - 1))
  fi
done
wait

failed=0
printf '%-16s %12s %8s %14s\n' target executions edges corpus
for t in "${targets[@]}"; do
  dir=$fuzz_build/runs/$t
  if fuzz_show_artifacts "$dir"; then
    echo "fuzz: $t FAILED (log: $dir/log)"
    failed=1
    continue
  fi
  # Only what adds coverage joins the corpus.
  if ! "$fuzz_build/bin/${t}_fuzz" -merge=1 "$fuzz_corpus/$t" "$dir/new" >"$dir/merge.log" 2>&1
  then
    echo "fuzz: $t: the merge failed (log: $dir/merge.log)"
    failed=1
    continue
  fi
  stats=$(fuzz_stats "$dir/log")
  execs=$(sed -E 's/^#([0-9]+).*/\1/' <<<"$stats")
  cov=$(sed -E 's/.*cov: ([0-9]+).*/\1/' <<<"$stats")
  files=$(find "$fuzz_corpus/$t" -type f | wc -l)
  bytes=$(find "$fuzz_corpus/$t" -type f -printf '%s\n' | awk '{ s += $1 } END { print s + 0 }')
  printf '%-16s %12s %8s %6s files %s bytes\n' "$t" "$execs" "$cov" "$files" "$bytes"
done
exit $failed
