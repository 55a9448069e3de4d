#!/usr/bin/env bash
# Rebuilds the learned evaluation from scratch: plays and labels positions
# with othello-tool datagen, fits them with othello-tool train, and writes the
# weights file.
#
#   scripts/train-eval.sh [--jobs J] [--seed S] [--scale F] [--dir DIR] [--out FILE] [--dry-run]
#
# Example: a trial at 5 % of the full size on 6 cores, its weights in its own
# directory (build/learned-data-trial-0.05-s1/orv-learned.weights):
#   scripts/train-eval.sh --scale 0.05 --jobs 6
#
# Two rounds. Round 1 plays with hand-set weights: exact labels up to 20 empty
# squares, fitted; then each earlier phase in turn is labelled by a depth-4
# search whose leaves fall in the phase fitted just before it, and fitted.
# Round 2 does it all again with round 1's weights playing, so the positions
# are those of sensible games, with exact labels up to 24 empty squares.
#
# The data is made in chunks (DIR/<stage>/chunk-N.txt, each written whole); a
# run that is stopped resumes at the first missing chunk, and a fit is redone
# only when its output is missing or older than its data. The results depend
# only on the seed and the scale (not on --jobs); DIR keeps one seed and scale.
#
# --scale 1 is the shipped weights' size: DIR is build/learned-data and the
# weights go to data/orv-learned.weights. Any other scale is a trial (0.05
# takes a few minutes): DIR is build/learned-data-trial-F-sS and the weights
# go to DIR/orv-learned.weights. --dry-run prints DIR and the weights file
# and ends.
set -euo pipefail
cd "$(dirname "$0")/.."
root=$(pwd)

jobs=$(nproc)
seed=1
scale=1
dir=
out=
dry=0
while [ $# -gt 0 ]; do
  case $1 in
    --jobs|--seed|--scale|--dir|--out)
      [ $# -ge 2 ] || { echo "train-eval: $1 needs a value" >&2; exit 2; } ;;&
    --jobs) jobs=$2; shift 2 ;;
    --seed) seed=$2; shift 2 ;;
    --scale) scale=$2; shift 2 ;;
    --dir) dir=$2; shift 2 ;;
    --out) out=$2; shift 2 ;;
    --dry-run) dry=1; shift ;;
    # The comment block at the top, from its second line to the first line
    # that is no comment.
    -h|--help) sed -n '2,/^[^#]/{/^#/s/^# \{0,1\}//p}' "$0"; exit 0 ;;
    *) echo "train-eval: unknown argument $1" >&2; exit 2 ;;
  esac
done

# Only the full run writes the shipped weights by default.
full=$(awk -v s="$scale" 'BEGIN { print (s == 1 ? 1 : 0) }')
if [ "$full" -eq 1 ]; then
  : "${dir:=$root/build/learned-data}"
  : "${out:=$root/data/orv-learned.weights}"
else
  : "${dir:=$root/build/learned-data-trial-$scale-s$seed}"
  : "${out:=$dir/orv-learned.weights}"
fi
if [ $dry -eq 1 ]; then
  echo "data: $dir"
  echo "weights: $out"
  exit 0
fi

tool=$root/build/bin/othello-tool
if [ ! -x "$tool" ]; then
  scripts/setup.sh
  scripts/build.sh build
fi
mkdir -p "$dir"
# The chunks of one seed and scale only: resuming over another run's chunks
# would mix two data sets.
stamp="seed $seed scale $(awk -v s="$scale" 'BEGIN { printf "%g", s }')"
if [ -s "$dir/run" ] && [ "$(cat "$dir/run")" != "$stamp" ]; then
  echo "train-eval: $dir holds the data of $(cat "$dir/run"); give another --dir" >&2
  exit 2
fi
echo "$stamp" > "$dir/run"

# The number of games scaled, at least one chunk's worth of one game.
scaled() { awk -v n="$1" -v s="$scale" 'BEGIN { v = int(n * s + 0.5); print (v < 1 ? 1 : v) }'; }

# datagen_stage NAME GAMES CHUNK DATAGEN-ARGUMENTS...: the stage's games in
# chunks of CHUNK games, each chunk one file.
datagen_stage() {
  local name=$1 games chunk=$3
  games=$(scaled "$2")
  shift 3
  mkdir -p "$dir/$name"
  local chunks=$(((games + chunk - 1) / chunk)) k first n
  for ((k = 0; k < chunks; k++)); do
    local file=$dir/$name/chunk-$k.txt
    [ -s "$file" ] && continue
    first=$((k * chunk))
    n=$((games - first < chunk ? games - first : chunk))
    echo "train-eval: $name chunk $((k + 1))/$chunks ($n games)"
    "$tool" datagen --seed "$seed" --first-game "$first" --games "$n" --jobs "$jobs" \
      --out "$file" "$@"
  done
}

# fit OUT INIT PHASES STAGE...: fits the phases to the stages' data, from INIT.
fit() {
  local target=$1 init=$2 phases=$3
  shift 3
  local data=() s f stale=0
  for s in "$@"; do
    for f in "$dir/$s"/chunk-*.txt; do
      data+=(--data "$f")
      [ "$f" -nt "$target" ] && stale=1
    done
  done
  [ -n "$init" ] && [ "$init" -nt "$target" ] && stale=1
  [ -s "$target" ] && [ $stale -eq 0 ] && return 0
  echo "train-eval: fitting phases $phases"
  local initArgs=()
  [ -n "$init" ] && initArgs=(--init "$init")
  "$tool" train "${data[@]}" "${initArgs[@]}" --phases "$phases" --out "$target.part" \
    | tee "$target.report"
  mv "$target.part" "$target"
}

phase_range() { echo "$((4 * $1 + 1)):$((4 * $1 + 4))"; }

# play_args ROUND: the datagen options of ROUND's players into `play`.
play_args() {
  if [ "${players[$1]}" = starting ]; then
    play=(--starting-weights)
  else
    play=(--play-weights "${players[$1]}")
  fi
}

# exact_stage ROUND NAME GAMES CHUNK EMPTIES PER-GAME: exact labels, the
# games played by ROUND's players, the solver ordered by ROUND's ordering
# weights (none: by mobility).
exact_stage() {
  local r=$1 name=$2 games=$3 chunk=$4 empties=$5 perGame=$6 order=()
  play_args "$r"
  [ -n "${ordering[$r]}" ] && order=(--weights "${ordering[$r]}")
  datagen_stage "$r-$name" "$games" "$chunk" --empties "$empties" --per-game "$perGame" \
    --play-depth 3 --noise 1 "${play[@]}" "${order[@]}"
  exact_stages+=("$r-$name")
}

# bootstrap ROUND FIRST-PHASE GAMES: phase by phase from FIRST-PHASE to the
# opening, labels from a depth-4 search whose leaves fall in the phases
# fitted before, each phase fitted before the next is labelled.
bootstrap() {
  local r=$1 first=$2 games=$3 p
  local current=$dir/$r-p$((first - 1)).weights
  play_args "$r"
  for ((p = first; p < 15; p++)); do
    datagen_stage "$r-boot-$p" "$games" 2000 --empties "$(phase_range $p)" --per-game 4 \
      --play-depth 3 --noise 1 "${play[@]}" --label search \
      --label-depth 4 --weights "$current"
    fit "$dir/$r-p$p.weights" "$current" "$p:$p" "$r-boot-$p"
    current=$dir/$r-p$p.weights
  done
  cp "$current" "$dir/$r.weights"
}

declare -A players ordering
exact_stages=()
start=$(date +%s)

# Round 1: hand-set players, exact labels up to 20 empty squares.
players[r1]=starting
ordering[r1]=
exact_stage r1 exact-late 8000 2000 1:20 8
fit "$dir/r1-p4.weights" "" 0:4 "${exact_stages[@]}"
bootstrap r1 5 5000

# Round 2: round 1's weights play and order the solver; exact labels up to
# 24 empty squares, fitted with round 1's exact data.
players[r2]=$dir/r1.weights
ordering[r2]=$dir/r1.weights
exact_stage r2 exact-low 20000 2000 1:16 16
exact_stage r2 exact-high 25000 1000 17:20 4
fit "$dir/r2-p4.weights" "$dir/r1.weights" 0:4 "${exact_stages[@]}"
# The costly labels, with the solver ordered by the weights just fitted.
ordering[r2]=$dir/r2-p4.weights
exact_stage r2 exact-mid 1500 250 21:24 2
fit "$dir/r2-p5.weights" "$dir/r2-p4.weights" 5:5 "${exact_stages[@]}"
bootstrap r2 6 15000

mkdir -p "$(dirname "$out")"
cp "$dir/r2.weights" "$out"
echo "train-eval: the weights are in $out, written in $(( $(date +%s) - start )) s on $jobs jobs"
