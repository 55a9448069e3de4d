#!/usr/bin/env bash
# The learned evaluation at scale: millions of positions from the analysis
# engine's games against itself, labelled and fitted in rounds, each round's
# weights making the next round's labels.
#
#   scripts/train-scale.sh [--dir DIR] [--from WEIGHTS] [--hosts LIST] [--runs LIST]
#                          [--rounds R] [--relabel-depth D] [--relabel-empties LO:HI]
#                          [--pieces P] [--jobs J] [--out FILE] [--tool PATH] [--dry-run]
#
# Example: two rounds over two hosts of 14 cores, first seeing what it runs:
#   scripts/train-scale.sh --hosts 14/host1,14/host2 --jobs 14 --rounds 2 --dry-run
#
# --dry-run prints the runs with their games and chunks, each command the run
# would start (steps whose files exist are skipped as in a real run) and the
# cost, and runs nothing. The cost is an estimate in core-hours: 135 s of one
# core a chunk of 1,000 games, games and labels together (the main run's
# figure, README "The main run"; the later shallower runs took 75-95 s, so
# this is high for them), about 30 unique positions a game (12.4 million
# from 420,000 games there), a relabel 0.0013 s a position and a fit about
# 0.0002 s a position (19 and 3 minutes on 14 threads for 12.4 million).
# For the defaults (one round): about 30 core-hours, 29 of games and labels
# and 1.3 of fitting; each further round adds 8.4 of relabelling and 1.3.
#
# 1. Positions. Each run of LIST ("SEED:GAMES:CHUNKS[:TEMPERATURE[:A-B[:DEPTH[:PROGRAM-D]]]]",
#    separated by spaces; default "7:250000:250 8:150000:150 9:20000:20
#    11:60000:60:2:2-10 12:100000:100:3:2-10:2 13:100000:100:4:2-12:1
#    14:100000:100:6:2-12:1") is
#    one datagen over the hosts (scripts/datagen-hosts.sh; LIST of --hosts as
#    there, default "J/:", J chunks at a time on this machine, one core
#    each): the engine plays both sides at DEPTH (4) from A to B random plies
#    (2-6), choosing among near-best moves (TEMPERATURE in discs, 0.5; the
#    wider choices and shallower searches of the last default runs give the
#    lopsided games of weaker players, with their mistakes; PROGRAM-D, as
#    orvex-6, orvan-6 or both-6, has that program's search to D plies play
#    one side of each game against the engine); every position of
#    a game is kept once under the symmetries and labelled exactly at 16
#    empty squares or fewer, by a depth-6 search over the starting weights
#    above. The runs are merged, unique across them, into DIR/positions.txt.
# 2. Round 1 (the default: R is 1) fits all phases to those labels (ridge 16)
#    (DIR/round-1.weights). Each further round relabels the positions with
#    LO..HI empty squares (default 1:60, all) in P pieces
#    (DIR/round-N/piece-K.txt, exact at 16 or fewer, a depth-D search over
#    the last round's weights elsewhere, D 6 by default; the other positions
#    keep the labels of the round before) and fits again.
# 3. The last round's weights are copied to FILE (default DIR/orv-learned.weights).
#
# PATH is the othello-tool to run (default this checkout's build/bin/othello-tool,
# built first when missing). The starting weights (default data/orv-learned.weights) are copied to
# DIR/start.weights on the first call, so that a resumed run plays and labels
# with the same ones whatever the repository holds by then. Every step writes
# whole files and is skipped when its file exists: a stopped run resumes.
set -euo pipefail
cd "$(dirname "$0")/.."
root=$(pwd)

dir=$root/build/learned-scale
from=$root/data/orv-learned.weights
jobs=$(nproc)
hosts=
runs="7:250000:250 8:150000:150 9:20000:20 11:60000:60:2:2-10 12:100000:100:3:2-10:2"
runs+=" 13:100000:100:4:2-12:1 14:100000:100:6:2-12:1"
rounds=1
relabelDepth=6
relabelEmpties=1:60
pieces=40
out=
tool=
dry=0
while [ $# -gt 0 ]; do
  case $1 in
    --dir|--from|--hosts|--runs|--rounds|--relabel-depth|--relabel-empties|--pieces|--jobs|--out|--tool)
      [ $# -ge 2 ] || { echo "train-scale: $1 needs a value" >&2; exit 2; } ;;&
    --dir) dir=$2; shift 2 ;;
    --from) from=$2; shift 2 ;;
    --hosts) hosts=$2; shift 2 ;;
    --runs) runs=$2; shift 2 ;;
    --rounds) rounds=$2; shift 2 ;;
    --relabel-depth) relabelDepth=$2; shift 2 ;;
    --relabel-empties) relabelEmpties=$2; shift 2 ;;
    --pieces) pieces=$2; shift 2 ;;
    --jobs) jobs=$2; shift 2 ;;
    --out) out=$2; shift 2 ;;
    --tool) tool=$2; shift 2 ;;
    --dry-run) dry=1; shift ;;
    -h|--help) sed -n '2,/^[^#]/{/^#/s/^# \{0,1\}//p}' "$0"; exit 0 ;;
    *) echo "train-scale: unknown argument $1" >&2; exit 2 ;;
  esac
done
: "${hosts:=$jobs/:}"
: "${out:=$dir/orv-learned.weights}"
count() {  # count OPTION VALUE: a number from 1, else the run ends
  [[ $2 =~ ^[1-9][0-9]*$ ]] || { echo "train-scale: --$1: a number from 1" >&2; exit 2; }
}
count rounds "$rounds"
count relabel-depth "$relabelDepth"
count pieces "$pieces"
count jobs "$jobs"

[[ $relabelEmpties =~ ^[0-9]+:[0-9]+$ ]] || { echo "train-scale: --relabel-empties: LO:HI" >&2; exit 2; }
# Runs a step, or under --dry-run prints it.
run() {
  if [ $dry -eq 1 ]; then
    local line
    line=$(printf '%q ' "$@")
    echo "  ${line% }"
  else
    "$@"
  fi
}
if [ -z "$tool" ]; then
  tool=$root/build/bin/othello-tool
  if [ ! -x "$tool" ]; then
    run scripts/setup.sh
    run scripts/build.sh build
  fi
fi
[ -s "$dir/start.weights" ] || [ -s "$from" ] ||
  { echo "train-scale: $from: no weights file there" >&2; exit 2; }
run mkdir -p "$dir"
[ -s "$dir/start.weights" ] || run cp "$from" "$dir/start.weights"
labels=(--label search --label-depth 6 --exact-empties 16)
start=$(date +%s)
say() { echo "train-scale: $* ($(( $(date +%s) - start )) s)"; }

# The estimate of the cost (see the figures at the top), in core-hours.
totalGames=0
for r in $runs; do totalGames=$((totalGames + $(cut -d: -f2 <<< "$r"))); done
awk -v g="$totalGames" -v r="$rounds" 'BEGIN {
  p = 30 * g
  printf "train-scale: cost about %.1f core-hours: %.1f for %d games (135 s of one core per 1,000), " \
         "%.1f for each fit (%d) and %.1f for each relabel (%d) of some %.1f million positions\n",
         (g * 0.135 + r * p * 0.0002 + (r - 1) * p * 0.0013) / 3600, g * 0.135 / 3600, g,
         p * 0.0002 / 3600, r, p * 0.0013 / 3600, r - 1, p / 1e6 }'

# 1. The positions.
merge=()
for r in $runs; do
  IFS=: read -r seed games chunks temperature plies depth program <<< "$r"
  temperature=${temperature:-0.5} plies=${plies:-2-6} depth=${depth:-4}
  opponent=()
  if [ -n "$program" ]; then
    [[ $program =~ ^(orvex|orvan|both)-[0-9]+$ ]] ||
      { echo "train-scale: run $r: the program is orvex-D, orvan-D or both-D" >&2; exit 2; }
    opponent=(--opponent "${program%-*}" --opponent-depth "${program##*-}")
  fi
  say "positions of seed $seed: $games games in $chunks chunks on $hosts"
  run scripts/datagen-hosts.sh --hosts "$hosts" --dir "$dir/positions-$seed" --games "$games" \
    --chunks "$chunks" --tool "$tool" --unique -- --seed "$seed" --players engine \
    --play-depth "$depth" --temperature "$temperature" --random-plies "${plies/-/:}" "${opponent[@]}" \
    --empties 1:60 --per-game 60 \
    "${labels[@]}" --jobs 1 --weights "$dir/start.weights"
  merge+=(--data "$dir/positions-$seed/all.txt")
done
if [ ! -s "$dir/positions.txt" ]; then
  run "$tool" datamerge "${merge[@]}" --unique --out "$dir/positions.txt"
fi
[ $dry -eq 1 ] || say "$(grep -c '' "$dir/positions.txt") positions in $dir/positions.txt"

# 2. The rounds.
fit() {  # fit OUT DATA-FILES...
  local target=$1
  shift
  [ -s "$target" ] && return 0
  local data=()
  for f in "$@"; do data+=(--data "$f"); done
  # A ridge of 16 measured better than train's 4 on the exact benchmarks at
  # these data sizes (less overfitting of the rare pattern configurations).
  if [ $dry -eq 1 ]; then
    run "$tool" train "${data[@]}" --ridge 16 --jobs "$jobs" --out "$target"
    return 0
  fi
  "$tool" train "${data[@]}" --ridge 16 --jobs "$jobs" --out "$target.part" | tee "$target.report"
  mv "$target.part" "$target"
}
say "round 1: fitting"
fit "$dir/round-1.weights" "$dir/positions.txt"
for ((n = 2; n <= rounds; n++)); do
  round=$dir/round-$n
  run mkdir -p "$round"
  if [ $dry -eq 1 ]; then
    if [ ! -s "$round/piece-0.txt" ] && [ ! -e "$round/split" ]; then
      echo "  (split into $pieces pieces: $round/in-0000 ...)"
    fi
  elif [ ! -s "$round/piece-0.txt" ] && [ ! -e "$round/split" ]; then
    if ((n == 2)); then
      split -n "l/$pieces" -d -a 4 "$dir/positions.txt" "$round/in-"
    else  # the last round's pieces, with the labels it kept
      for ((k = 0; k < pieces; k++)); do
        cp "$dir/round-$((n - 1))/piece-$k.txt" "$(printf '%s/in-%04d' "$round" "$k")"
      done
    fi
    touch "$round/split"
  fi
  files=()
  for ((k = 0; k < pieces; k++)); do
    piece=$round/piece-$k.txt
    files+=("$piece")
    [ -s "$piece" ] && continue
    say "round $n: relabelling piece $((k + 1))/$pieces"
    run "$tool" relabel --data "$(printf '%s/in-%04d' "$round" "$k")" --label search \
      --label-depth "$relabelDepth" --exact-empties 16 --empties "$relabelEmpties" --jobs "$jobs" \
      --weights "$dir/round-$((n - 1)).weights" --out "$piece.part"
    run mv "$piece.part" "$piece"
  done
  say "round $n: fitting"
  fit "$dir/round-$n.weights" "${files[@]}"
done
run cp "$dir/round-$rounds.weights" "$out"
[ $dry -eq 1 ] || say "the weights are in $out"
