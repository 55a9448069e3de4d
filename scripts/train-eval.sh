#!/usr/bin/env bash
# Rebuilds the learned evaluation from scratch: plays and labels positions
# with othello-tool datagen, fits them with othello-tool train, and writes the
# weights file (data/orv-learned.weights unless --out says otherwise).
#
#   scripts/train-eval.sh [--jobs J] [--seed S] [--scale F] [--dir DIR] [--out FILE]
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
# only on the seed and the scale (not on --jobs). --scale 0.05 is a quick
# trial run; 1 is the shipped weights' size.
set -euo pipefail
cd "$(dirname "$0")/.."
root=$(pwd)

jobs=$(nproc)
seed=1
scale=1
dir=$root/build/learned-data
out=$root/data/orv-learned.weights
while [ $# -gt 0 ]; do
  case $1 in
    --jobs) jobs=$2; shift 2 ;;
    --seed) seed=$2; shift 2 ;;
    --scale) scale=$2; shift 2 ;;
    --dir) dir=$2; shift 2 ;;
    --out) out=$2; shift 2 ;;
    -h|--help) sed -n '2,19p' "$0" | sed 's/^# \{0,1\}//'; exit 0 ;;
    *) echo "train-eval: unknown argument $1" >&2; exit 2 ;;
  esac
done

tool=$root/build/bin/othello-tool
if [ ! -x "$tool" ]; then
  scripts/setup.sh
  scripts/build.sh build
fi
mkdir -p "$dir"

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

# exact_stage ROUND NAME GAMES CHUNK EMPTIES PER-GAME: exact labels, the
# games played by ROUND's players, the solver ordered by its ordering weights.
exact_stage() {
  local r=$1 name=$2 games=$3 chunk=$4 empties=$5 perGame=$6
  datagen_stage "$r-$name" "$games" "$chunk" --empties "$empties" --per-game "$perGame" \
    --play-depth 3 --noise 1 --play-weights "${players[$r]}" ${ordering[$r]}
  exact_stages+=("$r-$name")
}

# bootstrap ROUND FIRST-PHASE GAMES: phase by phase from FIRST-PHASE to the
# opening, labels from a depth-4 search whose leaves fall in the phases
# fitted before, each phase fitted before the next is labelled.
bootstrap() {
  local r=$1 first=$2 games=$3 p
  local current=$dir/$r-p$((first - 1)).weights
  for ((p = first; p < 15; p++)); do
    datagen_stage "$r-boot-$p" "$games" 2000 --empties "$(phase_range $p)" --per-game 4 \
      --play-depth 3 --noise 1 --play-weights "${players[$r]}" --label search \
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
ordering[r1]=--starting-weights
exact_stage r1 exact-late 8000 2000 1:20 8
fit "$dir/r1-p4.weights" "" 0:4 "${exact_stages[@]}"
bootstrap r1 5 5000

# Round 2: round 1's weights play and order the solver; exact labels up to
# 24 empty squares, fitted with round 1's exact data.
players[r2]=$dir/r1.weights
ordering[r2]="--weights $dir/r1.weights"
exact_stage r2 exact-low 20000 2000 1:16 16
exact_stage r2 exact-high 25000 1000 17:20 4
fit "$dir/r2-p4.weights" "$dir/r1.weights" 0:4 "${exact_stages[@]}"
# The costly labels, with the solver ordered by the weights just fitted.
ordering[r2]="--weights $dir/r2-p4.weights"
exact_stage r2 exact-mid 1500 250 21:24 2
fit "$dir/r2-p5.weights" "$dir/r2-p4.weights" 5:5 "${exact_stages[@]}"
bootstrap r2 6 15000

cp "$dir/r2.weights" "$out"
echo "train-eval: $out written in $(( $(date +%s) - start )) s on $jobs jobs"
