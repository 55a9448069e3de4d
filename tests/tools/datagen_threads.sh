#!/usr/bin/env bash
# Datagen's games do not depend on the threads, with ORVEX and ORVAN playing
# against the analysis engine on several at once: the same lines from one
# job and from four. Usage: datagen_threads.sh TOOL
set -u
tool=$1
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
gen() {
  "$tool" datagen --starting-weights --players engine --play-depth 2 --opponent both \
    --opponent-depth 3 --games 16 --per-game 4 --empties 6:12 "$@" 2>/dev/null
}
gen --jobs 1 --out "$work/one.txt" || { echo "FAIL: one job"; exit 1; }
gen --jobs 4 --out "$work/four.txt" || { echo "FAIL: four jobs"; exit 1; }
[ -s "$work/one.txt" ] || { echo "FAIL: no positions"; exit 1; }
cmp -s "$work/one.txt" "$work/four.txt" || { echo "FAIL: the data differs on 1 and 4 jobs"; exit 1; }
echo "all passed"
