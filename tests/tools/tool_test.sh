#!/usr/bin/env bash
# othello-tool from the outside: perft counts, moves, stability, eval, and
# bad arguments (one line on standard error, exit status 2).
set -u
tool="$1"
failures=0
fail() { echo "FAIL: $*"; failures=$((failures + 1)); }

# Last line of the output, and the exit status.
expect() {  # expect WANT ARGS...
  local want="$1"; shift
  local out status
  out="$("$tool" "$@" 2>&1)"; status=$?
  [ "$status" -eq 0 ] || fail "$* exited $status"
  [ "$(printf '%s\n' "$out" | tail -n 1)" = "$want" ] || fail "$*: got '$out', want '$want'"
}
expect_refused() {  # expect_refused MESSAGE ARGS...: that one line, exit status 2
  local want="othello-tool: $1"; shift
  local out status
  out="$("$tool" "$@" 2>&1 >/dev/null)"; status=$?
  [ "$status" -eq 2 ] || fail "$* exited $status, want 2"
  [ "$out" = "$want" ] || fail "$*: got '$out', want '$want'"
}
expect_bad() {  # expect_bad ARGS...
  local out status lines
  out="$("$tool" "$@" 2>&1 >/dev/null)"; status=$?
  lines=$(printf '%s' "$out" | grep -c '')
  [ "$status" -eq 2 ] || fail "$* exited $status, want 2"
  [ "$lines" -eq 1 ] || fail "$*: want one line on stderr, got '$out'"
}

start='---------------------------OX------XO--------------------------- X'
counts=(1 4 12 56 244 1396 8200 55092 390216)
for depth in 0 1 2 3 4 5 6 7 8; do expect "${counts[$depth]}" perft "$depth"; done
expect 390216 perft 8 "$start"
expect 390216 perft 8 "${start% X}" X

# Full board: the game is over, one leaf at any depth.
full="$(printf 'X%.0s' $(seq 32))$(printf 'O%.0s' $(seq 32)) X"
expect 1 perft 5 "$full"
# Black cannot move, white can: the pass is a ply. White A1, black B1: white
# moves C1 only.
pass='OX-------------------------------------------------------------- X'
expect 1 perft 1 "$pass"
expect 1 perft 2 "$pass"

expect 'C4 D3 E6 F5' moves "$start"
expect 'C5 D6 E3 F4' moves "${start% X}" O
expect '' moves "$full"
expect 'white 2 2 0 0 0 0' stability "$start"
expect 'white 32 0 0 0 0 32' stability "$full"
expect '0.000000' eval "$start"
# White A2 alone against black H4, white just moved: -1.5 for nobody's moves,
# -0.03 for the lone C-square.
expect '-1.530000' eval '--------O----------------------X-------------------------------- X'

expect_bad nosuchcommand
expect_bad perft
expect_bad perft x
expect_bad perft -1
expect_bad perft 3 "${start% X}"
expect_bad perft 3 'XO X'
expect_bad moves
expect_bad moves "${start% X} Z"
expect_bad moves "${start/O/Q}"
expect_bad stability "$start" extra
expect_bad eval

# Options a command's mode would ignore, and budgets below zero, are refused
# before any work.
mid='O--------OO--O----OOO----XXOXXX-OOOOX-----OOX------O------XO---- X'
expect_refused 'solve: --budget has no effect with --exact' solve "$start" --exact --budget 1
expect_refused 'solve: --seed has no effect with --exact' solve "$start" --seed 2 --exact
expect_refused 'solve: --mobility-order has no effect without --exact' \
  solve "$start" --mobility-order
expect_refused 'solve: --weights has no effect without --exact' solve "$start" --weights w
expect_refused 'solve: --weights has no effect with --mobility-order' \
  solve "$start" --exact --mobility-order --weights w
# Every refusal names its command: the numeric options of several commands
# out of range, one case a line (MESSAGE | ARGUMENTS).
while IFS='|' read -r message arguments; do
  # shellcheck disable=SC2086
  expect_refused "$message" $arguments
done <<CASES
solve: --budget: '-1' is no number from 0 to 1e+10|solve $start --budget -1
search: --budget: '-0.5' is no number from 0 to 1e+09|search $mid --depth 2 --budget -0.5
search: bad --depth '99' (a whole number 1..15)|search $mid --depth 99
search: needs --depth D (1..15)|search $mid
orvan: --budget: '-1' is no number from 0 to 1e+09|orvan $mid --budget -1
choose: --used: '-1' is no number from 0 to 1e+10|choose $mid --used -1
think: bad --threads '0' (a whole number 1..256)|think $mid --threads 0
match: bad --games '-1' (a whole number 1..100000)|match --games -1
perft: bad DEPTH '99' (a whole number 0..60)|perft 99
estimate: bad --depth '99' (a whole number 0..30)|estimate $mid --depth 99
datagen: bad --games '0' (a whole number 1..1073741824)|datagen --games 0
gtp: bad --seed '-1' (a whole number 0..9223372036854775807)|gtp --seed -1
CASES
expect_refused 'analyze: --depth has no effect with --seconds' analyze p1.txt --seconds 1 --depth 4
for o in '--engine orvan' '--weights w' '--opponent-minutes 1' '--openings 2' '--games-file g' \
         '--jobs 2' '--openings-file f'; do
  # shellcheck disable=SC2086
  expect_refused "match: ${o%% *} has no effect without --opponent" match --games 1 $o
done
# A budget of zero is a budget: the search answers at once.
expect_ok_last_line() { "$tool" "$@" | tail -n 1 | grep -Eq '^move [A-H][1-8] value ' || fail "$*"; }
expect_ok_last_line search "$mid" --depth 3 --budget 0
expect_ok_last_line orvan "$mid" --budget 0

# The learned evaluation end to end: a few exact labels from hand-set
# players, a fit (a phase without held-out data says so), and estimates from
# the fitted file (a warning for a phase never fitted); the shipped weights
# are found beside the binary. A weights file that is missing, cut or foreign is
# one line naming it, exit status 2, under --weights and $ORV_WEIGHTS alike.
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT

# The solvers' answers in words: 9 empty squares whose best line is the only
# one at every ply (found by brute force), a pass in it; ORVEX's value decoded.
# Past 24 empty squares ORVEX's solver is refused without a --budget, and one
# of 0 gives no result.
nine='XXXXXXXXXXOOOO-XXOOOXOOXXOOXXXOXXOOXXOXXOOOOOXXX--X-OO---XXXO-O- O'
"$tool" solve "$nine" --exact --threads 2 > "$work/exact.txt" 2>&1 || fail "solve --exact"
[ "$(head -n 1 "$work/exact.txt")" = 'pv A8 G2 G7 H8 H7 D7 B7 F8 PA A7' ] ||
  fail "solve --exact: $(cat "$work/exact.txt")"
# The nodes are the tree's; the seconds are the machine's, whatever its load.
out=$("$tool" solve "$nine" --exact --threads 1 2>&1) || fail "solve --exact --threads 1 exited $?"
out=$(printf '%s\n' "$out" | tail -n 1)
printf '%s\n' "$out" | grep -Eq '^move A8 value -42 nodes 1226 seconds [0-9]+\.[0-9][0-9]$' ||
  fail "solve --exact --threads 1: '$out'"
out=$("$tool" solve "$nine" 2>&1 | tail -n 2 | head -n 1)
[ "$out" = 'result exact: O loses by 42 discs (value -4200.000009: 100 a disc, tagged with the 9 empty squares)' ] ||
  fail "solve: '$out'"
many='------------------------XXXXXXXXOOOOOOOOXXXXXXXXOOOOOOOOXXXXXXX- O'
expect_refused "solve: 25 empty squares: ORVEX's solver (16 or fewer in play) needs some 23 days here; give --budget SECONDS, or use --exact" \
  solve "$many"
out=$("$tool" solve "$many" --budget 0 2>/dev/null | tail -n 2 | head -n 1)
[ "$out" = 'result none: the budget ran out before a move was proved' ] || fail "solve --budget 0: '$out'"
"$tool" datagen --starting-weights --games 40 --per-game 4 --empties 6:12 --jobs 2 \
  --out "$work/data.txt" 2>/dev/null || fail "datagen failed"
[ "$(grep -c '' "$work/data.txt")" -eq 160 ] || fail "datagen: want 160 labelled positions"
# Labels of play as game lines: fewer lines, read back (datamerge) the same
# positions as datagen writes a line each.
play=(--starting-weights --players engine --play-depth 2 --temperature 0 --label play
  --play-exact 8 --games 6 --empties 1:60 --per-game 60 --jobs 2)
"$tool" datagen "${play[@]}" --out "$work/play.txt" 2>/dev/null || fail "datagen --label play failed"
"$tool" datagen "${play[@]}" --pack --out "$work/packed.txt" 2>/dev/null || fail "datagen --pack failed"
"$tool" datamerge --data "$work/packed.txt" --out "$work/unpacked.txt" || fail "datamerge of game lines"
[ "$(grep -c '' "$work/packed.txt")" -le 12 ] && [ "$(grep -c '' "$work/play.txt")" -gt 60 ] ||
  fail "datagen --pack: not about a line a game"
cmp -s <(sed 's/ -0\.00$/ 0.00/' "$work/play.txt" | sort) <(sort "$work/unpacked.txt") ||
  fail "datagen --pack: the game lines do not read back to datagen's positions"
# Phase 3 (13-16 empty squares) trains on 11 and 12 from the spread but has
# nothing held out.
"$tool" train --data "$work/data.txt" --phases 1:3 --out "$work/w.weights" > "$work/train.txt" ||
  fail "train failed"
grep -Eq '^    3   13-16 +[0-9]+ +0 +no data +no data ' "$work/train.txt" ||
  fail "train: a phase without held-out data: $(cat "$work/train.txt")"
# Pulled hard towards the starting weights' own phases, the fit keeps them
# to the bit; towards the neighbouring phase it does not.
"$tool" train --data "$work/data.txt" --phases 1:3 --init "$work/w.weights" --prior init \
  --ridge 1000000 --out "$work/prior.weights" > /dev/null || fail "train --prior init failed"
cmp -s "$work/w.weights" "$work/prior.weights" || fail "train --prior init: the weights moved"
"$tool" train --data "$work/data.txt" --phases 1:3 --init "$work/w.weights" \
  --ridge 1000000 --out "$work/prior.weights" > /dev/null || fail "train --init failed"
cmp -s "$work/w.weights" "$work/prior.weights" && fail "train --init: the phases kept their own weights"
expect_bad train --data "$work/data.txt" --out "$work/prior.weights" --prior init
est='^move -- value [-+]?[0-9]+\.[0-9][0-9] nodes 1 seconds [0-9]+\.[0-9][0-9]$'
# The start is in phase 14, which that fit never reached: the value and one
# warning line.
"$tool" estimate "$start" --weights "$work/w.weights" 2>"$work/err.txt" | grep -Eq "$est" ||
  fail "estimate depth 0"
[ "$(grep -c '' "$work/err.txt")" -eq 1 ] && grep -q '^othello-tool: warning: .*57-60' "$work/err.txt" ||
  fail "estimate with an unfitted phase: '$(cat "$work/err.txt")'"
"$tool" estimate "$start" --depth 3 2>"$work/err.txt" | grep -Eq '^move (C4|D3|E6|F5) value ' ||
  fail "estimate with the shipped weights"
[ -s "$work/err.txt" ] && fail "estimate with the shipped weights: '$(cat "$work/err.txt")'"
"$tool" estimate "$full" --depth 3 | grep -q '^move -- value 0.00 ' || fail "estimate of a full board"
head -c 1000 "$work/w.weights" > "$work/cut.weights"
printf 'not weights' > "$work/foreign.weights"
for f in "$work/none.weights" "$work/cut.weights" "$work/foreign.weights"; do
  expect_bad estimate "$start" --weights "$f"
  "$tool" estimate "$start" --weights "$f" 2>&1 | grep -qF "$f" || fail "$f not named"
  out=$(ORV_WEIGHTS="$f" "$tool" estimate "$start" 2>&1); status=$?
  [ "$status" -eq 2 ] && [ "$(printf '%s\n' "$out" | grep -c '')" -eq 1 ] ||
    fail "ORV_WEIGHTS=$f: exit $status, '$out'"
done

# relabel --empties LO:HI: the positions with LO..HI empty squares get the
# labels a whole relabel gives them, the others keep theirs, in place.
"$tool" relabel --data "$work/data.txt" --label search --label-depth 1 --jobs 2 \
  --out "$work/all-d1.txt" 2>/dev/null || fail "relabel failed"
"$tool" relabel --data "$work/data.txt" --label search --label-depth 1 --empties 9:12 --jobs 2 \
  --out "$work/part-d1.txt" 2>/dev/null || fail "relabel --empties failed"
# The number of empty squares of each line's position, then the line.
with_empties() {
  awk 'function pc(h,  i, n) { n = 0; for (i = 1; i <= 16; i++)
         n += substr("0112122312232334", index("0123456789abcdef", substr(h, i, 1)), 1); return n }
       { print 64 - pc($1) - pc($2), $0 }' "$@"
}
with_empties "$work/data.txt" | paste -d' ' - "$work/all-d1.txt" "$work/part-d1.txt" |
  awk '{ want = ($1 >= 9 && $1 <= 12) ? $7 : $4; if ($10 != want || $8 != $2) bad++;
         if ($1 >= 9 && $1 <= 12 && $10 != $4) changed++ }
       END { exit !(bad == 0 && changed > 0) }' ||
  fail "relabel --empties 9:12: not the whole relabel's labels there and the old ones elsewhere"
# relabel --label play: from the exact phase on, the exact values; above it,
# other labels.
"$tool" relabel --data "$work/data.txt" --label exact --jobs 2 --out "$work/exact.txt" 2>/dev/null ||
  fail "relabel --label exact failed"
"$tool" relabel --data "$work/data.txt" --label play --play-depth 2 --play-exact 12 --jobs 2 \
  --out "$work/play12.txt" 2>/dev/null || fail "relabel --label play failed"
cmp -s "$work/exact.txt" "$work/play12.txt" || fail "relabel --label play: not exact in the exact phase"
"$tool" relabel --data "$work/data.txt" --label play --play-depth 2 --play-exact 4 --jobs 2 \
  --out "$work/play4.txt" 2>/dev/null || fail "relabel --label play --play-exact 4 failed"
cmp -s "$work/exact.txt" "$work/play4.txt" && fail "relabel --label play: the play depth is not played"
# --game-lines: the same labels, each line carrying the plies played, whose
# positions read back as more data.
"$tool" relabel --data "$work/data.txt" --label play --play-depth 2 --play-exact 4 --jobs 2 \
  --game-lines --out "$work/play4-lines.txt" 2>/dev/null || fail "relabel --game-lines failed"
cut -d' ' -f1-3 "$work/play4-lines.txt" | cmp -s - "$work/play4.txt" ||
  fail "relabel --game-lines: not the labels of relabel --label play"
"$tool" datamerge --data "$work/play4-lines.txt" --out "$work/play4-all.txt" ||
  fail "relabel --game-lines: its lines do not read back"
[ "$(grep -c '' "$work/play4-all.txt")" -gt 320 ] ||
  fail "relabel --game-lines: too few positions of play ($(grep -c '' "$work/play4-all.txt"))"
expect_bad relabel --data "$work/data.txt" --game-lines
expect_bad relabel --data "$work/data.txt" --empties 12:9
expect_bad relabel --data "$work/data.txt" --chunk 1
expect_bad relabel --data "$work/data.txt" --chunk 4 --chunk-size 40

# scripts/datagen-hosts.sh: a run in chunks over two hosts gives the bytes of
# one datagen run; a lost chunk is made again alone. The hosts are this
# machine named twice (':' needs no ssh), then two names reached through a
# stand-in for ssh that runs the command here, as a remote host would.
if command -v parallel >/dev/null; then
  hostsScript="$(dirname "$0")/../../scripts/datagen-hosts.sh"
  localSsh="$(cd "$(dirname "$0")" && pwd)/local-ssh.sh"
  gen=(--starting-weights --per-game 2 --empties 6:12 --jobs 2)
  "$tool" datagen "${gen[@]}" --games 30 --out "$work/whole.txt" 2>/dev/null
  "$hostsScript" --hosts :,: --dir "$work/hosts-local" --games 30 --chunks 4 --tool "$tool" \
    -- "${gen[@]}" >/dev/null 2>&1 || fail "datagen-hosts on :,: failed"
  cmp -s "$work/whole.txt" "$work/hosts-local/all.txt" || fail "datagen-hosts on :,: differs"
  # over_hosts SCRIPT WANT DIR LOST ARGS...: SCRIPT ARGS (4 chunks over hostA
  # and hostB into DIR) gives WANT's bytes, and again with chunk LOST lost,
  # making only that one.
  over_hosts() {
    local script=$1 want=$2 dir=$3 lost=$4 name again
    name=$(basename "$script" .sh)
    shift 4
    "$script" "$@" >/dev/null 2>&1 || fail "$name failed"
    cmp -s "$want" "$dir/all.txt" || fail "$name over ssh differs"
    rm "$dir/chunk-$lost.txt"
    again=$("$script" "$@" 2>/dev/null | head -n 1)
    [ "$again" = "$name: 1 of 4 chunks to make on hostA,hostB" ] || fail "$name resumed with '$again'"
    cmp -s "$want" "$dir/all.txt" || fail "$name resumed differs"
  }
  remote=(--hosts hostA,hostB --ssh "$localSsh" --dir "$work/hosts" --games 30 --chunks 4
          --tool "$tool")
  over_hosts "$hostsScript" "$work/whole.txt" "$work/hosts" 2 "${remote[@]}" -- "${gen[@]}"
  out=$("$hostsScript" "${remote[@]}" -- "${gen[@]}" --seed 2 2>&1); status=$?
  [ "$status" -eq 2 ] || fail "datagen-hosts over another run's chunks: exit $status, '$out'"

  # scripts/relabel-hosts.sh: a relabel in chunks of 50 (the last one of 10)
  # over two hosts gives the bytes of one relabel; a lost chunk is made again
  # alone.
  relabelScript="$(dirname "$0")/../../scripts/relabel-hosts.sh"
  relabelRun=(--hosts hostA,hostB --ssh "$localSsh" --dir "$work/relabel-hosts"
              --data "$work/data.txt" --chunk-size 50 --tool "$tool")
  play4=(--label play --play-depth 2 --play-exact 4 --jobs 1)
  over_hosts "$relabelScript" "$work/play4.txt" "$work/relabel-hosts" 3 "${relabelRun[@]}" -- \
    "${play4[@]}"

  # scripts/make-book.sh: rounds of a book over two hosts (through the
  # stand-in for ssh) in pieces of two jobs give the bytes of book expand on
  # one machine; run again for more rounds, it goes on from the last one.
  bookScript="$(dirname "$0")/../../scripts/make-book.sh"
  bookSearch=(--depth 3 --exact 0)
  "$tool" book new --out "$work/book-one.bin" "${bookSearch[@]}" >/dev/null
  cp "$work/book-one.bin" "$work/book-hosts.bin"
  "$tool" book expand "$work/book-one.bin" --rounds 4 --positions 6 --jobs 2 "${bookSearch[@]}" \
    >/dev/null 2>&1 || fail "book expand failed"
  "$bookScript" --hosts hostA,hostB --ssh "$localSsh" --book "$work/book-hosts.bin" \
    --dir "$work/book-rounds" --rounds 2 --piece 2 --tool "$tool" -- --positions 6 -- \
    "${bookSearch[@]}" >/dev/null 2>&1 || fail "make-book failed"
  again=$("$bookScript" --hosts hostA,hostB --ssh "$localSsh" --book "$work/book-hosts.bin" \
    --dir "$work/book-rounds" --rounds 4 --piece 2 --tool "$tool" -- --positions 6 -- \
    "${bookSearch[@]}" 2>/dev/null | grep -c "^make-book: round")
  [ "$again" = 2 ] || fail "make-book went on with $again rounds, not 2"
  cmp -s "$work/book-one.bin" "$work/book-hosts.bin" || fail "make-book differs from book expand"

  # scripts/train-scale.sh: positions of two runs (the second with ORVAN on
  # one side) merged, fitted, those at 30 empty squares or more relabelled
  # in pieces by each round's weights and fitted again, twice; run again, it
  # finds every step made.
  scale="$(dirname "$0")/../../scripts/train-scale.sh"
  scaleArgs=(--dir "$work/scale" --from "$work/w.weights" --runs "1:10:2 2:6:2:2:3-5:2:orvan-2"
             --rounds 3 --relabel-empties 30:60 --pieces 3 --jobs 2 --tool "$tool")
  "$scale" "${scaleArgs[@]}" >/dev/null 2>&1 || fail "train-scale failed"
  grep -q -- '--opponent orvan --opponent-depth 2' "$work/scale/positions-2/run" ||
    fail "train-scale: the second run's games are not against ORVAN"
  "$tool" estimate "$start" --weights "$work/scale/orv-learned.weights" >/dev/null ||
    fail "train-scale: its weights do not load"
  cut -d' ' -f1,2 "$work/scale/positions.txt" > "$work/scale-positions"
  for n in 2 3; do
    cat "$work/scale/round-$n"/piece-*.txt | cut -d' ' -f1,2 | cmp -s - "$work/scale-positions" ||
      fail "train-scale: round $n's pieces are not the positions in order"
  done
  cat "$work/scale/round-3"/piece-*.txt | with_empties | paste -d' ' - "$work/scale/positions.txt" |
    awk '$1 < 30 && $4 != $7 { bad++ } $1 >= 30 && $4 != $7 { changed++ }
         END { exit !(bad == 0 && changed > 0) }' ||
    fail "train-scale: round 3 relabelled other than the positions at 30 empty squares or more"
  again=$("$scale" "${scaleArgs[@]}" 2>&1) || fail "train-scale resumed: failed"
  if printf '%s\n' "$again" | grep -Eq 'chunks to make|relabelling|^phase'; then
    fail "train-scale resumed: work done again"
  fi
else
  echo "skipped datagen-hosts: GNU parallel is not installed"
fi

# gtp-positions: another engine's games against itself, positions solved
# exactly (the values those of solve --exact); an engine that answers no
# move is a failed game and a run of failed games exit status 1.
if [ -x /usr/games/gtp-rhino ]; then
  "$tool" gtp-positions --engine "/usr/games/gtp-rhino -l 1" --games 3 --empties 8:10 \
    --per-game 2 --jobs 2 --out "$work/rhino.txt" 2>/dev/null || fail "gtp-positions failed"
  n=$(grep -c '' "$work/rhino.txt")
  [ "$n" -ge 4 ] && [ "$n" -le 6 ] || fail "gtp-positions: $n positions, want 4 to 6"
  "$tool" accuracy --data "$work/rhino.txt" --holdout-every 0 --empties 8:10 --depth 10 \
    | grep -Eq '^    all +[4-6] +[0-9.]+ +0\.00$' || fail "gtp-positions: labels not exact"
else
  echo "skipped gtp-positions: gtp-rhino is not installed"
fi
out=$("$tool" gtp-positions --engine /bin/true --games 2 --out "$work/none.txt" 2>&1); status=$?
[ "$status" -eq 1 ] && printf '%s\n' "$out" | grep -q '^gtp-positions: clear_board: ' ||
  fail "gtp-positions with no engine: exit $status, '$out'"

# scripts/train-eval.sh: its usage is its comment, no line of the script;
# only the full run writes the shipped weights unless told otherwise.
trainEval="$(dirname "$0")/../../scripts/train-eval.sh"
usage=$("$trainEval" --help)
printf '%s\n' "$usage" | grep -q '^  scripts/train-eval.sh \[--jobs J\]' || fail "train-eval --help: no usage"
printf '%s\n' "$usage" | grep -Eq 'set -|^#|^cd ' && fail "train-eval --help prints the script: '$usage'"
where() { "$trainEval" "$@" --dry-run | sed -n 's/^weights: //p'; }
case $(where) in */data/orv-learned.weights) ;; *) fail "full run writes $(where)" ;; esac
case $(where --scale 0.05) in
  */data/orv-learned.weights | "") fail "a trial run writes '$(where --scale 0.05)'" ;;
  */build/learned-data-trial-0.05-s1/orv-learned.weights) ;;
  *) fail "a trial run writes $(where --scale 0.05)" ;;
esac
[ "$(where --scale 0.05 --out "$work/t.weights")" = "$work/t.weights" ] || fail "train-eval --out"

# Every training script's usage gives an example command line of it.
for script in train-eval train-scale make-benchmark make-openings; do
  "$(dirname "$0")/../../scripts/$script.sh" --help | grep -A 3 '^Example' |
    grep -q "^  scripts/$script.sh --" || fail "$script --help: no example"
done
# train-scale --dry-run: the cost, a datagen-hosts line for each run, the
# fits, and nothing made.
dry=$("$(dirname "$0")/../../scripts/train-scale.sh" --dry-run --dir "$work/dry" --runs "1:10:2 2:6:3" --rounds 2 --pieces 2 \
  --tool "$tool" 2>&1) || fail "train-scale --dry-run failed: $dry"
printf '%s\n' "$dry" | grep -q '^train-scale: cost about [0-9.]* core-hours: [0-9.]* for 16 games' ||
  fail "train-scale --dry-run: no cost line: $dry"
[ "$(printf '%s\n' "$dry" | grep -c '^  .*datagen-hosts.sh .*--games')" -eq 2 ] ||
  fail "train-scale --dry-run: not one datagen-hosts line a run: $dry"
[ "$(printf '%s\n' "$dry" | grep -c "^  $tool train ")" -eq 2 ] || fail "train-scale --dry-run: fits: $dry"
[ -e "$work/dry" ] && fail "train-scale --dry-run made $work/dry"

# --save-game: a GTP session's games appended as GGF (a finished one with its
# result, one left for a new game, one cut by the end of the session), each
# reviewable; NBoard the same; a file that cannot be written is refused first.
{
  echo "clear_board"
  for _ in $(seq 40); do echo "genmove b"; echo "genmove w"; done
  echo "clear_board"; echo "play b f5"; echo "genmove w"
  echo "clear_board"; echo "genmove b"
} | "$tool" gtp --engine orvan --save-game "$work/saved.ggf" >/dev/null || fail "gtp --save-game"
[ "$(grep -c '' "$work/saved.ggf")" -eq 3 ] || fail "gtp --save-game: $(cat "$work/saved.ggf")"
sed -n 1p "$work/saved.ggf" | grep -Eq '^\(;GM\[Othello\]PB\[ORVAN\]PW\[ORVAN\]RE\[[+-]?[0-9]+\.00\]DT\[' ||
  fail "a finished game: $(sed -n 1p "$work/saved.ggf")"
sed -n 2p "$work/saved.ggf" | grep -q 'PB\[?\]PW\[ORVAN\]DT.*\]B\[f5\]W\[[a-h][1-8]\];)$' ||
  fail "a game left for another: $(sed -n 2p "$work/saved.ggf")"
for n in 1 2 3; do
  "$tool" analyze "$work/saved.ggf" --game "$n" --depth 1 --exact 4 >/dev/null || fail "analyze game $n"
done
printf 'nboard 2\nset game (;GM[Othello]TY[8]BO[8 %s *]B[f5]W[f6];)\ngo\n' \
  '---------------------------O*------*O---------------------------' |
  "$tool" nboard --save-game "$work/nboard.ggf" >/dev/null || fail "nboard --save-game"
grep -q '^(;GM\[Othello\]PB\[ORVEX\]PW\[?\].*B\[f5\]W\[f6\];)$' "$work/nboard.ggf" ||
  fail "nboard --save-game: $(cat "$work/nboard.ggf")"
# The names a GUI gives in set game go into the saved game (a name it leaves
# out stays the engine's or '?'); other players make another game.
board='---------------------------O*------*O---------------------------'
printf 'nboard 2\nset game (;GM[Othello]PB[Ann Smith]PW[]TY[8]BO[8 %s *]B[f5]W[f6];)\ngo\n%s\n' \
  "$board" "set game (;GM[Othello]PB[Bob]PW[Cy]TY[8]BO[8 $board *]B[f5];)" |
  "$tool" nboard --save-game "$work/names.ggf" >/dev/null || fail "nboard --save-game, names"
sed -n 1p "$work/names.ggf" | grep -q '^(;GM\[Othello\]PB\[Ann Smith\]PW\[?\].*B\[f5\]W\[f6\];)$' ||
  fail "the GUI's names: $(cat "$work/names.ggf")"
sed -n 2p "$work/names.ggf" | grep -q '^(;GM\[Othello\]PB\[Bob\]PW\[Cy\].*BO\[[^]]*\]B\[f5\];)$' ||
  fail "other players, another game: $(cat "$work/names.ggf")"
expect_bad gtp --save-game "$work/no/such/dir.ggf"

# A match plays the shipped fair openings by default: both games of a pair
# from one listed opening, marked in the games file as given, with its value;
# a broken list is refused with its file and line.
"$tool" match --opponent "$tool gtp --engine orvan --seed 2" --games 2 --minutes 0.02 --seed 3 \
  --games-file "$work/fair.ggf" >/dev/null || fail "match with fair openings"
openings=()
for n in 1 2; do
  record=$(sed -n "${n}p" "$work/fair.ggf")
  noted=$(printf '%s' "$record" |
    sed -n 's/.*GIVEN\[4\]C\[fair opening \([a-h1-8]*\), value \([+-][0-9.]*\) for the side to move\].*/\1 \2/p')
  played=$(printf '%s' "$record" | grep -o '[BW]\[[a-h][1-8]\]' | head -n 4 | cut -c3-4 | tr -d '\n')
  grep -qx "$noted" "$(dirname "$tool")/fair-openings.txt" || fail "game $n: no listed opening: $record"
  [ "${noted%% *}" = "$played" ] || fail "game $n played $played, not its opening '$noted'"
  openings+=("$noted")
done
[ "${openings[0]}" = "${openings[1]}" ] || fail "a pair from two openings: ${openings[*]}"
printf '# by hand\nf5d6c3d3 +0.04\nf5f5 0\n' >"$work/bad-openings.txt"
expect_refused "match: --openings-file: $work/bad-openings.txt:3: ply 2: f5 is not a legal move for white" \
  match --opponent sh --openings-file "$work/bad-openings.txt"
expect_refused "match: --openings-file has no effect with --openings K" \
  match --opponent sh --openings 2 --openings-file "$work/bad-openings.txt"
expect_bad nboard --save-game ""

"$tool" help | grep -q '^  perft DEPTH' || fail "help lists no perft"
"$tool" | grep -q '^  moves POSITION' || fail "no arguments: no usage"

[ "$failures" -eq 0 ] && echo "all passed"
exit $((failures > 0))
