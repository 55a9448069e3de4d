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
for tool in Xvfb xdotool tmux; do
  if ! command -v "$tool" >/dev/null 2>&1; then
    echo "skipped: $tool is not installed"
    exit 77
  fi
done

work=$(mktemp -d /tmp/orv_e2e_XXXXXX)
session="orv_e2e_$$"
xvfb_pid=""
cleanup() {
  tmux kill-session -t "$session" 2>/dev/null
  [ -n "$xvfb_pid" ] && kill "$xvfb_pid" 2>/dev/null && wait "$xvfb_pid" 2>/dev/null
  rm -rf "$work"
}
trap cleanup EXIT

fail() {
  echo "FAILED: $*"
  echo "--- terminal:"
  tmux capture-pane -p -t "$session" 2>/dev/null | grep -v '^$' | tail -20
  [ -f "$work/status" ] && echo "program ended: $(cat "$work/status")"
  for f in "$work"/p7.*; do [ -f "$f" ] && { echo "--- $f:"; cat -A "$f"; }; done
  exit 1
}

# Xvfb picks a free display itself and writes its number once it is ready,
# so tests running side by side never race for the same display.
Xvfb -displayfd 7 -screen 0 1280x1024x24 -nolisten tcp 7>"$work/display" >"$work/xvfb.log" 2>&1 &
xvfb_pid=$!
for _ in $(seq 100); do grep -q '[0-9]' "$work/display" 2>/dev/null && break; sleep 0.1; done
display=$(tr -dc '0-9' <"$work/display" 2>/dev/null)
[ -n "$display" ] || fail "Xvfb did not start"
export DISPLAY=":$display"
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
  "cd '$work' && DISPLAY=':$display' SDL_AUDIODRIVER=dummy '$bin'; echo \"status=\$?\" > '$work/status'; sleep 30"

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
for row in bbbbcccc bbbbcccc xxxxcccc cccccccc cccccccc cccccccc cccccccc cccccccc; do
  sleep 0.2
  type_line "$row"
done
wait_terminal "Souhlasite s nastavenou pozici? a/n/k "
type_key a
wait_terminal "Je cerny na tahu ? a/n "
type_key a
wait_terminal "Pro zacatek partie stisknete enter "
type_line ""

window=$(timeout 20 xdotool search --sync --name '^ORVEX$' 2>/dev/null | head -1)
[ -n "$window" ] || fail "the ORVEX window did not appear"
sleep 1
xdotool windowfocus --sync "$window" 2>/dev/null || xdotool windowfocus "$window"

press() {
  for key in "$@"; do
    xdotool key --clearmodifiers "$key"
    sleep 0.15
  done
}
# C3 from D4; the program's D3 is forced; the human passes (Enter); the
# program's B3 is forced.
press Left Up Return
sleep 1.5
press Return
sleep 1.5
# At the next entry take back: four plies (the human's pass between them).
press BackSpace a
sleep 0.5
# Again from A1: C3, D3 forced, pass, B3 forced, then A3 from B3.
press Right Right Down Down Return
sleep 1.5
press Return
sleep 1.5
press Left Return
sleep 2
# The program cannot move (a beep), the human cannot either: Enter at the
# pass, then the game is over and Enter ends the program.
press Return
sleep 1
press Return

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
