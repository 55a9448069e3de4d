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

# run_round NAME PLAYERS PREVIOUS LATE MID BOOT: one round. PLAYERS is
# datagen's --play-weights (or "starting"), PREVIOUS the weights of the round
# before (orders the solver; empty in the first round), LATE, MID and BOOT the
# games of the exact stage up to 20 empty squares, of the exact stage at 21 to
# 24 (0: none, those phases are then bootstrapped too) and of each bootstrap
# stage. Exact data of earlier rounds (EXACT_BEFORE) is fitted too.
EXACT_BEFORE=()
run_round() {
  local r=$1 players=$2 prev=$3 late=$4 mid=$5 boot=$6
  local play=(--play-weights "$players") order=(--starting-weights)
  [ -n "$prev" ] && order=(--weights "$prev")

  datagen_stage "$r-exact-late" "$late" 2000 --empties 1:20 --per-game 8 --play-depth 3 \
    --noise 1 "${play[@]}" "${order[@]}"
  local stages=("${EXACT_BEFORE[@]}" "$r-exact-late") firstBoot=5
  EXACT_BEFORE+=("$r-exact-late")
  if [ "$mid" -gt 0 ]; then
    datagen_stage "$r-exact-mid" "$mid" 250 --empties 21:24 --per-game 1 --play-depth 3 \
      --noise 1 "${play[@]}" "${order[@]}"
    stages+=("$r-exact-mid")
    EXACT_BEFORE+=("$r-exact-mid")
    firstBoot=6
  fi
  fit "$dir/$r-p$((firstBoot - 1)).weights" "$prev" "0:$((firstBoot - 1))" "${stages[@]}"
  local current=$dir/$r-p$((firstBoot - 1)).weights p
  for ((p = firstBoot; p < 15; p++)); do
    datagen_stage "$r-boot-$p" "$boot" 2000 --empties "$(phase_range $p)" --per-game 4 \
      --play-depth 3 --noise 1 "${play[@]}" --label search --label-depth 4 --weights "$current"
    fit "$dir/$r-p$p.weights" "$current" "$p:$p" "$r-boot-$p"
    current=$dir/$r-p$p.weights
  done
  cp "$current" "$dir/$r.weights"
}

start=$(date +%s)
run_round r1 starting "" 8000 0 5000
run_round r2 "$dir/r1.weights" "$dir/r1.weights" 30000 5000 15000
cp "$dir/r2.weights" "$out"
echo "train-eval: $out written in $(( $(date +%s) - start )) s on $jobs jobs"
