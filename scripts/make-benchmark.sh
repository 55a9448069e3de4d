#!/usr/bin/env bash
# Makes the accuracy benchmark: positions from GRhino's games against itself
# at levels 2, 3 and 4 (gtp-rhino over GTP), two a game at 20 to 24 empty
# squares, with their exact values, into data/bench-grhino.txt. These
# positions measure the learned evaluation on another program's play and are
# never training data: scripts/train-eval.sh reads only its own chunks.
#
#   scripts/make-benchmark.sh [--games N] [--jobs J] [--out FILE]
#
# Example: a small set of 20 games a level on 6 cores, beside the shipped one:
#   scripts/make-benchmark.sh --games 20 --jobs 6 --out build/bench-small.txt
#
# N games a level (150). The games are GRhino's: they are the same as long as
# it plays the same moves from the same position.
set -euo pipefail
cd "$(dirname "$0")/.."
games=150
jobs=$(nproc)
out=data/bench-grhino.txt
while [ $# -gt 0 ]; do
  case $1 in
    --games|--jobs|--out)
      [ $# -ge 2 ] || { echo "make-benchmark: $1 needs a value" >&2; exit 2; } ;;&
    --games) games=$2; shift 2 ;;
    --jobs) jobs=$2; shift 2 ;;
    --out) out=$2; shift 2 ;;
    -h|--help) sed -n '2,/^[^#]/{/^#/s/^# \{0,1\}//p}' "$0"; exit 0 ;;
    *) echo "make-benchmark: unknown argument $1" >&2; exit 2 ;;
  esac
done
tool=build/bin/othello-tool
work=build/benchmark
mkdir -p "$work"
data=()
for level in 2 3 4; do
  file=$work/grhino-l$level.txt
  if [ ! -s "$file" ]; then
    echo "make-benchmark: GRhino level $level"
    "$tool" gtp-positions --engine "/usr/games/gtp-rhino -l $level" --games "$games" \
      --seed "$level" --empties 20:24 --per-game 2 --jobs "$jobs" --out "$file"
  fi
  data+=(--data "$file")
done
"$tool" datamerge "${data[@]}" --unique --out "$out"
echo "make-benchmark: $(grep -c '' "$out") positions in $out"
