#!/usr/bin/env bash
# The learned evaluation's accuracy benchmarks as tables by phase: for each
# benchmark file, the mean absolute error in discs against the exact values of
# the evaluation alone, of a depth-4 search and of a depth-8 search over it,
# by number of empty squares, in the README's Markdown form.
#
#   scripts/accuracy-tables.sh [--weights FILE] [--jobs J] [BENCH...]
#
# BENCH defaults to the three shipped sets: data/bench-grhino.txt (GRhino's
# games), data/bench-own-heldout.txt (our own games, held out of every fit)
# and data/bench-balanced.txt (strong play from 0 to 12 random plies).
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
tool=$root/build/bin/othello-tool
weights=$root/data/orv-learned.weights
jobs=$(nproc)
sets=()
while [ $# -gt 0 ]; do
  case $1 in
    --weights|--jobs)
      [ $# -ge 2 ] || { echo "accuracy-tables: $1 needs a value" >&2; exit 2; } ;;&
    --weights) weights=$2; shift 2 ;;
    --jobs) jobs=$2; shift 2 ;;
    -h|--help) sed -n '2,/^[^#]/{/^#/s/^# \{0,1\}//p}' "$0"; exit 0 ;;
    -*) echo "accuracy-tables: unknown argument $1" >&2; exit 2 ;;
    *) sets+=("$1"); shift ;;
  esac
done
[ ${#sets[@]} -gt 0 ] ||
  sets=("$root/data/bench-grhino.txt" "$root/data/bench-own-heldout.txt" "$root/data/bench-balanced.txt")
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
for set in "${sets[@]}"; do
  for depth in 4 8; do
    "$tool" accuracy --data "$set" --depth "$depth" --holdout-every 0 --weights "$weights" \
      --jobs "$jobs" | awk 'NR > 1' > "$work/d$depth.txt"
  done
  echo "$(basename "$set"):"
  echo
  echo "| empty squares | positions | alone | depth 4 | depth 8 |"
  echo "|---|---|---|---|---|"
  # Each line of accuracy: empties (or "all"), positions, alone, depth D.
  paste "$work/d4.txt" "$work/d8.txt" |
    awk '{ printf "| %s | %s | %s | %s | %s |\n", $1, $2, $3, $4, $8 }'
  echo
done
