#!/usr/bin/env bash
# Makes the balanced accuracy benchmark, data/bench-balanced.txt: positions
# of the analysis engine's own strong play (depth 10, its best move, exact
# from 20 empty squares) after 0 to 12 random plies, one a game at 20 to 24
# empty squares, kept once under the symmetries, none that a run of labels
# of play in data/play holds, each solved exactly.
#
#   scripts/make-balanced.sh [--runs "SEED:GAMES ..."] [--jobs J] [--out FILE]
#
# The default runs, "900:900 901:2400", made the shipped file over the
# shipped weights (3,300 games, 2,127 positions, 733 of them in the training
# runs, 1,394 kept): the games are the same for the same weights and seeds.
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
tool=$root/build/bin/othello-tool
runs="900:900 901:2400"
jobs=$(nproc)
out=$root/data/bench-balanced.txt
while [ $# -gt 0 ]; do
  case $1 in
    --runs|--jobs|--out)
      [ $# -ge 2 ] || { echo "make-balanced: $1 needs a value" >&2; exit 2; } ;;&
    --runs) runs=$2; shift 2 ;;
    --jobs) jobs=$2; shift 2 ;;
    --out) out=$2; shift 2 ;;
    -h|--help) sed -n '2,/^[^#]/{/^#/s/^# \{0,1\}//p}' "$0"; exit 0 ;;
    *) echo "make-balanced: unknown argument $1" >&2; exit 2 ;;
  esac
done
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
data=()
for run in $runs; do
  [[ $run =~ ^([0-9]+):([1-9][0-9]*)$ ]] || { echo "make-balanced: a run is SEED:GAMES, not $run" >&2; exit 2; }
  echo "make-balanced: seed ${BASH_REMATCH[1]}, ${BASH_REMATCH[2]} games"
  "$tool" datagen --seed "${BASH_REMATCH[1]}" --games "${BASH_REMATCH[2]}" --players engine \
    --temperature 0 --play-depth 10 --label play --play-exact 20 --random-plies 0:12 \
    --empties 20:24 --per-game 1 --jobs "$jobs" --out "$work/run-${BASH_REMATCH[1]}.txt"
  data+=(--data "$work/run-${BASH_REMATCH[1]}.txt")
done
exclude=()
for f in "$root"/data/play/run-*/chunk-*.txt.xz; do
  [ -e "$f" ] || continue
  plain=$work/train-$(basename "$(dirname "$f")")-$(basename "${f%.xz}")
  xz -dc "$f" > "$plain"
  exclude+=(--exclude "$plain")
done
"$tool" datamerge "${data[@]}" --unique "${exclude[@]}" --out "$work/fresh.txt"
echo "make-balanced: $(grep -c '' "$work/fresh.txt") positions to solve"
"$tool" relabel --data "$work/fresh.txt" --label exact --jobs "$jobs" --out "$out"
echo "make-balanced: $(grep -c '' "$out") positions in $out"
