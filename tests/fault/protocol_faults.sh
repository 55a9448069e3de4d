#!/usr/bin/env bash
# Fault suite, the tool's engines, matches and analysis under hostile input:
# NBoard lines with NUL bytes and random bytes, GGF games out of turn and with
# endless clocks, opponents that flood their answers or hide a hanging engine
# behind a wrapper, output files that take nothing (/dev/full), move records
# with huge lines, text after the result or NUL bytes in numbers, long paths
# in error lines, GTP board sizes, --help, and the session log.
# Each row of the table below is one case: its name and the function that
# runs and checks it.
#   protocol_faults.sh OTHELLO_TOOL GAME_EXPECTED_DIR
set -uo pipefail
tool=$(realpath "${1:?usage: protocol_faults.sh OTHELLO_TOOL GAME_EXPECTED_DIR}")
expected=$(realpath "${2:?usage: protocol_faults.sh OTHELLO_TOOL GAME_EXPECTED_DIR}")
here=$(cd "$(dirname "$0")" && pwd)
hostile="$here/hostile_engine.sh"
work=$(mktemp -d /tmp/orv_protocol_fault_XXXXXX)
trap 'rm -rf "$work"' EXIT
cd "$work" || exit 1
export LC_ALL=C
record="$expected/orvex_game.txt"
# The sanitizers reserve far more address space than any limit below allows.
sanitized=0
# (grep reads all of ldd's list: an early exit could kill ldd by SIGPIPE and,
# under pipefail, hide the match.)
ldd "$tool" 2>/dev/null | grep 'libasan' >/dev/null && sanitized=1

tried=0
failed=0
why=""
bad() { why="${why:+$why; }$*"; }

# Runs the tool with input file $1 (the rest its arguments), at most 60 s:
# sets rc, out (standard output file), err (standard error file).
run() {
  local input=$1
  shift
  timeout -s KILL 60 "$tool" "$@" <"$input" >out 2>err
  rc=$?
}
one_error_line() {  # exit status $1 (or any non-zero: nz), one line on standard error
  if [ "$1" = nz ]; then [ "$rc" -ne 0 ] || bad "exit status 0"
  else [ "$rc" -eq "$1" ] || bad "exit status $rc, not $1"; fi
  [ "$(grep -c '' err)" -eq 1 ] || bad "$(grep -c '' err) lines on standard error"
}
# The answers $1 holds exactly the lines given.
answers_are() {
  local file=$1
  shift
  printf '%s\n' "$@" >want
  cmp -s want "$file" || bad "answers differ: $(diff want "$file" | head -5 | tr '\n' '|')"
}

# ---- NBoard ---------------------------------------------------------------
nboard_nul() {
  printf 'nboard 2\nping 1\0junk\nping 2\ngo\0\nping 3\n\0\nping 4\n' >in
  run in nboard --seed 1
  answers_are out "set myname ORVEX" \
    "status refused 'ping 1\\x00junk': a control byte in the line" "pong 2" \
    "status refused 'go\\x00': a control byte in the line" "pong 3" \
    "status refused '\\x00': a control byte in the line" "pong 4"
}
nboard_random_bytes() {
  awk 'BEGIN { srand(11); for (i = 0; i < 65536; i++) printf "%c", int(rand() * 256) }' >in
  printf '\nping 9\n' >>in
  # Every line with more than blanks in it gets one whole answer line.
  local lines
  lines=$(tr -d ' \t\v\f\r' <in | tr '\0' x | grep -ac .)
  run in nboard --seed 1
  [ "$rc" -eq 0 ] || bad "exit status $rc"
  [ "$(grep -c '' out)" -eq "$lines" ] || bad "$lines lines in, $(grep -c '' out) lines out"
  [ "$(tail -n 1 out)" = "pong 9" ] || bad "last answer '$(tail -n 1 out | head -c 80)'"
  [ "$(tail -c 1 out | od -An -c | tr -d ' ')" = '\n' ] || bad "no line end at the end"
  grep -av -e '^status refused ' -e '^pong 9$' out | head -c 200 | grep . >/dev/null && bad "other answers"
}
start="BO[8 ---------------------------O*------*O--------------------------- *]"
nboard_turn_order() {
  printf '%s\n' "nboard 2" "set game (;GM[Othello]$start""W[F4];)" \
    "set game (;GM[Othello]$start""B[F5]B[C4];)" \
    "set game (;GM[Othello]$start""B[F5]W[PA];)" \
    "set game (;GM[Othello]$start""B[F5]W[F6]B[E6]W[F4];)" "ping 1" >in
  run in nboard --seed 1
  answers_are out "set myname ORVEX" "status refused set: W[f4]: not white's turn" \
    "status refused set: B[c4]: not black's turn" \
    "status refused set: W[PA]: illegal move (a move exists)" "pong 1"
}
nboard_endless_clock() {
  # Refused; the game given after it with 5 s a side is answered in time.
  printf '%s\n' "nboard 2" "set game (;GM[Othello]TI[1e308:1e308]$start;)" \
    "set game (;GM[Othello]TI[5]$start""B[F5]W[F6]B[E6]W[F4];)" "go" "ping 1" >in
  local t0=$SECONDS
  run in nboard --seed 1
  [ $((SECONDS - t0)) -le 15 ] || bad "go took $((SECONDS - t0)) s with 5 s on the clock"
  sed -n 2p out | grep -qx 'status refused set: bad TI\[1e308:1e308\]' || bad "TI[1e308:1e308] not refused"
  sed -n 3p out | grep -qx 'search [A-H][1-8][A-HP1-8A]* .*' || bad "no line for go: '$(sed -n 3p out)'"
  sed -n 4p out | grep -qx '=== [a-h][1-8]/.*' || bad "no move for go: '$(sed -n 4p out)'"
}

# ---- Matches --------------------------------------------------------------
# A match of one game against the hostile engine in mode $1 (more words:
# its arguments); sets rc, peak (the runner's peak resident kB) and t (s).
match_against() {
  local t0=$SECONDS
  timeout -s KILL 120 "$tool" match --opponent "sh $hostile $*" --games 1 --minutes 0.05 \
    --openings 4 --seed 3 </dev/null >out 2>err &
  # The runner is timeout's child; its peak resident size is sampled until it ends.
  local pid=$! hwm runner
  peak=0
  while kill -0 "$pid" 2>/dev/null; do
    runner=$(pgrep -P "$pid" | head -1)
    hwm=$(awk '/^VmHWM/ { print $2 }' "/proc/${runner:-0}/status" 2>/dev/null)
    [ -n "$hwm" ] && [ "$hwm" -gt "$peak" ] && peak=$hwm
    sleep 0.05
  done
  wait "$pid"
  rc=$?
  t=$((SECONDS - t0))
}
flood_case() {
  match_against "$1"
  [ "$rc" -eq 0 ] || bad "exit status $rc"
  local line
  line=$(grep 'lost for' out)
  [[ $line == *"failed at genmove: an answer of more than 65536 bytes: '"* ]] || bad "forfeit line '${line:0:120}'"
  [ "${#line}" -le 300 ] || bad "forfeit line of ${#line} characters"
  [ "$peak" -lt 200000 ] || bad "peak resident size $peak kB"
  [ "$t" -le 30 ] || bad "$t s"
}
match_flood_lines() { flood_case flood-lines; }
match_flood_line() { flood_case flood-line; }
match_wrapper() {
  # Standard error through a pipe: a process that outlived the match and
  # kept it open would hold the pipe's reader past the timeout.
  local t0=$SECONDS
  timeout -s KILL 60 bash -c "'$tool' match --opponent 'sh $hostile wrapper $work/engine.pid' \
    --games 1 --minutes 0.02 --openings 4 --seed 3 </dev/null 2>&1 | cat >out"
  rc=$?
  [ "$rc" -eq 0 ] || bad "exit status $rc (137: the pipe was held open)"
  grep -q 'failed at genmove: no answer in time; the game is lost' out || bad "no forfeit line"
  [ -s engine.pid ] || bad "the wrapped engine never started"
  # A killed process left to an init that does not collect it stays a zombie.
  if [ -s engine.pid ] && ps -o stat= -p "$(cat engine.pid)" | grep -qv '^Z'; then
    bad "the wrapped engine outlived the match"
    kill -KILL "$(cat engine.pid)"
  fi
  [ $((SECONDS - t0)) -le 40 ] || bad "$((SECONDS - t0)) s"
}
match_games_file_full() {
  timeout -s KILL 120 "$tool" match --opponent "$tool gtp --engine orvan --seed 2" --games 1 \
    --minutes 0.02 --seed 3 --games-file /dev/full </dev/null >out 2>err
  rc=$?
  one_error_line 1
  grep -q '^othello-tool: match: cannot write /dev/full: No space left on device$' err || bad "message '$(head -c 120 err)'"
}

# ---- Output files ---------------------------------------------------------
# Every command's output to /dev/full (its usage as the output), the log of
# both engines, a real run of the rules, the analysis with its exports.
outputs_full() {
  local c
  for c in $("$tool" help | sed -n 's/^  \([a-z][a-z0-9-]*\).*/\1/p'); do
    "$tool" "$c" --help </dev/null >/dev/full 2>err
    rc=$?
    one_error_line 1
    grep -q '^othello-tool: cannot write the standard output: ' err || bad "$c --help: '$(head -c 80 err)'"
  done
  for args in "perft 4" "analyze $record --exact 6 --depth 2 --transcript --ggf"; do
    # shellcheck disable=SC2086
    "$tool" $args </dev/null >/dev/full 2>err
    rc=$?
    one_error_line 1
  done
  printf 'name\ngenmove b\n' >in
  for session in gtp nboard; do
    run in "$session" --log /dev/full
    one_error_line 2
    grep -q "^othello-tool: $session: --log: cannot write '/dev/full': No space left on device$" err || bad "$session --log: '$(head -c 80 err)'"
    "$tool" "$session" <in >/dev/full 2>err
    rc=$?
    one_error_line 1
  done
  run /dev/null analyze "$record" --exact 6 --depth 2 --png /dev/full
  one_error_line nz
  grep -q '^othello-tool: analyze: cannot write /dev/full: No space left on device$' err || bad "analyze --png: '$(head -c 80 err)'"
}

# ---- Move records ---------------------------------------------------------
broken_record() {  # file $1 must give exit 2 and the one line $2 (after FILE:)
  run /dev/null analyze "$1"
  one_error_line 2
  [ "$(cat err)" = "othello-tool: analyze: $1:$2" ] || bad "'$(head -c 160 err | cat -v)'"
}
record_huge_line() {
  head -n 19 "$record" >p1.txt
  truncate -s 3G p1.txt  # a sparse file: 3 GB without a line end
  if [ "$sanitized" = 0 ]; then
    (ulimit -v 1048576 && timeout -s KILL 60 "$tool" analyze p1.txt </dev/null >out 2>err)
    rc=$?
    one_error_line 2
    [ "$(cat err)" = "othello-tool: analyze: p1.txt:20: a line longer than 1024 characters" ] || bad "'$(head -c 160 err | cat -v)'"
  else
    broken_record p1.txt "20: a line longer than 1024 characters"
  fi
}
record_second_result() {
  { cat "$record"; printf '\r\nVysledek    44 :   20\r\n'; } >p2.txt
  broken_record p2.txt "31: the record goes on after the result: 'Vysledek    44 :   20'"
}
record_plies_after_result() {
  { cat "$record"; printf '1 1        0.000000\r\n'; } >p3.txt
  broken_record p3.txt "30: the record goes on after the result: '1 1        0.000000'"
}
record_nul_in_number() {
  { head -n 28 "$record"; printf 'Vysledek    44 :   20\0junk\r\n'; } >p4.txt
  broken_record p4.txt "29: not the result line 'Vysledek  B : W': 'Vysledek    44 :   20?junk'"
}
long_path() {
  local deep=$work/$(printf 'd%.0s' {1..120})/$(printf 'e%.0s' {1..120})/$(printf 'f%.0s' {1..120})
  mkdir -p "$deep"
  sed '20s/.*/8 6  zero\r/' "$record" >"$deep/p5.txt"
  run /dev/null analyze "$deep/p5.txt"
  one_error_line 2
  grep -q "^othello-tool: analyze: /tmp/.*\.\.\..*/p5.txt:20: not a ply line (column, row, value) or 'back': '8 6  zero'$" err || bad "'$(head -c 300 err)'"
  [ "$(wc -c <err)" -le 300 ] || bad "$(wc -c <err) characters"
}

# ---- GTP, --help, the log -------------------------------------------------
gtp_board_sizes() {
  printf 'boardsize 0\nboardsize -1\nboardsize 1001\nboardsize 19\nboardsize x\nboardsize 8\n' >in
  run in gtp --seed 1
  answers_are out "? unacceptable size" "" "? unacceptable size" "" "? unacceptable size" "" \
    "? unacceptable size" "" "? syntax error" "" "=" ""
}
help_everywhere() {
  local c h
  for c in $("$tool" help | sed -n 's/^  \([a-z][a-z0-9-]*\).*/\1/p' | grep -vx help); do
    for h in --help -h; do
      run /dev/null "$c" "$h"
      [ "$rc" -eq 0 ] && [ ! -s err ] && grep -q "^usage: othello-tool $c" out || bad "$c $h: status $rc"
    done
  done
  run /dev/null gtp --help
  grep -q '5 minutes a game unless time_settings' out || bad "gtp --help names no default time"
}
log_appends() {
  printf 'genmove b\n' >in
  run in gtp --seed 1 --log s.log
  run in gtp --seed 1 --log s.log --engine orvan
  [ "$(grep -c '^session [0-9-]* [0-9:]*: othello-tool gtp, engine ORVEX, version 19.1.2001'$'\r''$' s.log)" = 1 ] || bad "no ORVEX session line"
  [ "$(grep -c '^session .*: othello-tool gtp, engine ORVAN, version 15.9.2000'$'\r''$' s.log)" = 1 ] || bad "no ORVAN session line"
  grep -q '^ply 1: ORVAN black [cdef][3456], value .* nodes, .* s'$'\r''$' s.log || bad "no ORVAN move line"
  [ "$(head -n 1 s.log | cut -c1-8)" = "session " ] || bad "the first session's header is gone"
}

cases=(
  "nboard: NUL bytes in lines: each answer one whole line, refusals show the bytes|nboard_nul"
  "nboard: 64 kB of random bytes: one answer line for each line|nboard_random_bytes"
  "nboard: set game out of turn and a wrong PA: refused, naming the move|nboard_turn_order"
  "nboard: TI[1e308:1e308] refused; go answers within a 5 s clock|nboard_endless_clock"
  "match: 512 MiB in 64 KiB lines at genmove: forfeit, short line, flat memory|match_flood_lines"
  "match: 512 MiB in one line at genmove: forfeit, short line, flat memory|match_flood_line"
  "match: a wrapper whose engine hangs: forfeit, no process outlives the match|match_wrapper"
  "match: --games-file /dev/full: one line, exit 1|match_games_file_full"
  "every command's output, the log and the graph to /dev/full: one line, non-zero exit|outputs_full"
  "analyze: 3 GB without a line end (1 GB address space): line 20, exit 2|record_huge_line"
  "analyze: a second result block: a broken record|record_second_result"
  "analyze: plies after the result: a broken record|record_plies_after_result"
  "analyze: a NUL in the result's number: a broken record|record_nul_in_number"
  "analyze: a 400-character path: shortened in the middle, line number and message kept|long_path"
  "gtp: boardsize 0, -1, 1001, 19: unacceptable size|gtp_board_sizes"
  "every command: --help and -h give its usage, exit 0|help_everywhere"
  "gtp --log: appended, a header per session, ORVAN's moves logged|log_appends"
)
for row in "${cases[@]}"; do
  name=${row%|*}
  why=""
  tried=$((tried + 1))
  "${row#*|}"
  if [ -n "$why" ]; then
    failed=$((failed + 1))
    echo "FAILED: $name: $why"
  else
    echo "ok: $name"
  fi
done
echo "the tool's engines, matches and records: $tried cases tried, $failed failed"
[ "$failed" -eq 0 ]
