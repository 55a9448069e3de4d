#!/usr/bin/env bash
# End to end: the real ORVEX under Xvfb. The setup dialog is answered through
# tmux, the moves are typed into the window with xdotool, one take-back is
# made, and the game is played to its end from a small typed-in position in
# which every reply of the program is forced. The round's files are checked
# afterwards. Exits 77 (skipped) when Xvfb, xdotool or tmux is missing.
set -uo pipefail

bin=${1:?usage: orvex_game.sh path/to/orvex}
bin=$(realpath "$bin")
[ -x "$bin" ] || { echo "FAILED: $bin is not a program"; exit 1; }
. "$(dirname "$0")/../../scripts/e2e/lib.sh"
e2e_have_tools || exit 77
if ! command -v tmux >/dev/null 2>&1; then
  echo "skipped: tmux is not installed"
  exit 77
fi

work=$(mktemp -d /tmp/orv_e2e_XXXXXX)
session="orv_e2e_$$"
cleanup() {
  tmux kill-session -t "$session" 2>/dev/null
  e2e_stop
  rm -rf "$work"
}

fail() {
  echo "FAILED: $*"
  echo "--- terminal:"
  tmux capture-pane -p -t "$session" 2>/dev/null | grep -v '^$' | tail -20
  [ -f "$work/status" ] && echo "program ended: $(cat "$work/status")"
  for f in "$work"/p7.*; do [ -f "$f" ] && { echo "--- $f:"; cat -A "$f"; }; done
  exit 1
}

# Xvfb on a display of its own choosing, so tests side by side never share one.
e2e_start_xvfb 1280x1024x24 || fail "Xvfb did not start"
trap cleanup EXIT
export SDL_AUDIODRIVER=dummy

# Waits until the terminal shows `text` (at most 20 s). The pane's capture
# drops trailing blanks, so the text is looked for without them.
wait_terminal() {
  local text="$1"
  while [ "${text% }" != "$text" ]; do text="${text% }"; done
  for _ in $(seq 200); do
    tmux capture-pane -p -t "$session" 2>/dev/null | grep -qF -- "$text" && return 0
    sleep 0.1
  done
  fail "terminal never showed: $1"
}
type_line() { tmux send-keys -t "$session" -l -- "$1"; tmux send-keys -t "$session" Enter; }
type_key() { tmux send-keys -t "$session" -l -- "$1"; }

tmux new-session -d -s "$session" -x 120 -y 50 \
  "cd '$work' && DISPLAY='$DISPLAY' SDL_AUDIODRIVER=dummy '$bin'; echo \"status=\$?\" > '$work/status'; sleep 30"

wait_terminal "Zadejte poradi kola turnaje : "
type_line 7
wait_terminal "Zadejte jmeno hrace : "
type_line Novak
wait_terminal "Zadejte casovy limit na partii v minutach : "
type_line 1
wait_terminal "cerne kameny? a/n "
type_line n
wait_terminal "Souhlasite s timto nastavenim ? a/n/p/k "
type_line p
r=0
for row in bbbbcccc bbbbcccc xxxxcccc cccccccc cccccccc cccccccc cccccccc cccccccc; do
  r=$((r + 1))
  wait_terminal "Zadejte retezec $r. rady "
  type_line "$row"
done
wait_terminal "Souhlasite s nastavenou pozici? a/n/k "
type_key a
wait_terminal "Je cerny na tahu ? a/n "
type_key a
wait_terminal "Pro zacatek partie stisknete enter "
type_line ""

window=$(e2e_wait_window ORVEX 20) || fail "the ORVEX window did not appear"

# Each step waits until the move record has the lines of the plies played so
# far: 16 lines of header and typed-in position, then one line a ply (a pass
# once the human confirmed it with Enter) and the take-back's back lines.
record="$work/p7.txt"
keys() { e2e_keys "$window" "$@" || fail "xdotool key $*"; }
plies() { e2e_wait_lines "$record" $((16 + $1)) 20 || fail "the move record stopped after $(($(wc -l <"$record") - 16)) plies, not $1"; }
plies 0
# C3 from D4; the program's D3 is forced; the human passes (Enter); the
# program's B3 is forced.
keys Left Up Return
plies 2
keys Return
plies 4
# At the next entry take back: four plies (the human's pass between them),
# two back lines.
keys BackSpace a
plies 6
# Again from A1: C3, D3 forced, pass, B3 forced, then A3 from B3.
keys Right Right Down Down Return
plies 8
keys Return
plies 10
keys Left Return
# A3, then the program cannot move (a beep, its pass line).
plies 12
# The human cannot move either: Enter at the pass, then the game is over
# (the result lines) and Enter ends the program.
keys Return
plies 15
keys Return

for _ in $(seq 300); do [ -f "$work/status" ] && break; sleep 0.1; done
[ -f "$work/status" ] || fail "the program did not end"
grep -qx "status=0" "$work/status" || fail "exit $(cat "$work/status")"

# The files, with the machine's speed and today's date masked.
mask() { sed -e 's/^\(Rychlost pocitace : \) *[0-9]*/\1SPEED/' \
             -e 's/^\(Partie ze dne : \).*/\1DATE/' "$1" | tr -d '\r'; }
crlf_only() { [ "$(grep -c $'\r$' "$1")" = "$(wc -l < "$1")" ]; }

expected_txt='Novak - ORVEX
Casovy limit :    60.00
Rychlost pocitace : SPEED

Pozice byla zadana 
2 2 2 2 1 1 1 1 
2 2 2 2 1 1 1 1 
0 0 0 0 1 1 1 1 
1 1 1 1 1 1 1 1 
1 1 1 1 1 1 1 1 
1 1 1 1 1 1 1 1 
1 1 1 1 1 1 1 1 
1 1 1 1 1 1 1 1 

Zacina hrac 1

3 3        0.000000
4 3        0.000000
0 0        0.000000
2 3        0.000000
back
back
3 3        0.000000
4 3        0.000000
0 0        0.000000
2 3        0.000000
1 3        0.000000
0 0        0.000000
0 0        0.000000

Vysledek    56 :    8'
expected_par='Novak - ORVEX

Casovy limit :    60.00 sekund 
Rychlost pocitace : SPEED pozic 
Partie ze dne : DATE
Verze programu ze dne : 19.1.2001

Byla nastavena pocatecni pozice : Zacina hrac 1

Vysledek    56 :    8

  b   b   b   b   c   c   c   c 
  b   b   b   b   c   c   c   c 
 60  59  57  58   c   c   c   c 
  c   c   c   c   c   c   c   c 
  c   c   c   c   c   c   c   c 
  c   c   c   c   c   c   c   c 
  c   c   c   c   c   c   c   c 
  c   c   c   c   c   c   c   c '
expected_log='Verze 19.1.2001
Vynuceny tah : 4 3

Vynuceny tah : 2 3

Vynuceny tah : 4 3

Vynuceny tah : 2 3'

for ext in txt par log; do
  [ -f "$work/p7.$ext" ] || fail "p7.$ext missing"
  crlf_only "$work/p7.$ext" || fail "p7.$ext has lines without CR LF"
done
[ "$(mask "$work/p7.txt")" = "$expected_txt" ] || { diff <(mask "$work/p7.txt") <(echo "$expected_txt"); fail "p7.txt"; }
[ "$(mask "$work/p7.par")" = "$expected_par" ] || { diff <(mask "$work/p7.par") <(echo "$expected_par"); fail "p7.par"; }
[ "$(mask "$work/p7.log")" = "$expected_log" ] || { diff <(mask "$work/p7.log") <(echo "$expected_log"); fail "p7.log"; }
echo "e2e ORVEX game: passed"
