#!/usr/bin/env bash
# Fault suite, signals on the terminal: SIGINT, SIGTERM and SIGHUP sent to the
# program, Ctrl-C typed, and Ctrl-Z followed by fg, at every question of the
# dialog and the position entry (line questions and single-key questions in
# raw mode) and during the game. The terminal's settings afterwards must be
# those before (stty -a compared); a signal ends the program by that signal
# (status 128 + its number); after Ctrl-Z and fg the program goes on: the
# next answer is taken and the next question shown.
#   terminal_signals.sh BIN_DIR
set -uo pipefail
export ORV_BIN=$(realpath "${1:?usage: terminal_signals.sh BIN_DIR}")
GROUP="signals on the terminal"
. "$(dirname "$0")/fault_lib.sh"
fault_init

# The way to each point: the terminal's text to wait for, and the answer that
# moves on from there (a line, or a key for the raw-mode questions).
waits=("Zadejte poradi kola turnaje : " "Zadejte jmeno hrace : "
       "Zadejte casovy limit na partii v minutach : " "cerne kameny? a/n "
       "Souhlasite s timto nastavenim ? a/n/p/k " "Zadejte retezec 1. rady "
       "Souhlasite s nastavenou pozici? a/n/k " "Je cerny na tahu ? a/n "
       "Pro zacatek partie stisknete enter ")
answers=("7" "Novak" "1" "n" "p" "ROWS" "KEY:a" "KEY:a" "")
rows=("" "" "" "xxxbc" "xxxcb" "" "" "")

answer() {  # step number
  local a=${answers[$1]} r
  [ "$1" = 3 ] && a=$colour_answer
  case $a in
    ROWS) for r in "${rows[@]}"; do tmux_line "$r"; sleep 0.05; done ;;
    KEY:*) tmux_key -l "${a#KEY:}" ;;
    *) tmux_line "$a" ;;
  esac
}

signal_number() { case $1 in INT | C-c) echo 2 ;; TERM) echo 15 ;; HUP) echo 1 ;; esac; }

# One case: PROGRAM, POINT (0..8 a question, 9 the game: the human's turn,
# 10 the game: the program, playing black, thinks), SIGNAL (INT, TERM, HUP,
# C-c or C-z).
signal_case() {
  local program=$1 point=$2 sig=$3 s ppid_file status_file after want
  local where="at '${waits[$point]:-}'"
  [ "$point" = 9 ] && where="during the game (the human's turn)"
  [ "$point" = 10 ] && where="during the game (the program thinks)"
  colour_answer=n
  [ "$point" = 10 ] && colour_answer=a
  fault_case "$program: $sig $where: terminal as before"
  ppid_file=$fault_work/pid$tried
  status_file=$fault_work/status$tried
  after=$fault_work/after$tried
  # The shell records each command's status before its prompt: a command
  # list would be cut short when its program dies of SIGINT.
  tmux_start
  tmux_line "PROMPT_COMMAND='echo status=\$? >>$status_file'; stty -a >$fault_work/before$tried"
  wait_file "$fault_work/before$tried" 5 || { fault_bad "no shell"; tmux_stop; return; }
  tmux_line "rm -f $status_file; sh -c 'echo \$\$ >$ppid_file; exec $ORV_BIN/$program'"
  for ((s = 0; s < point && s < 9; s++)); do
    tmux_wait "${waits[$s]}" || { tmux_stop; return; }
    answer $s
  done
  if [ "$point" -ge 9 ]; then
    wid=$(e2e_wait_window "${program^^}" 15 2>/dev/null) || { fault_bad "no window"; tmux_stop; return; }
    [ "$point" = 9 ] && sleep 0.5
  else
    tmux_wait "${waits[$point]}" || { tmux_stop; return; }
  fi
  pid=$(cat "$ppid_file")
  case $sig in
    C-c) tmux_key C-c ;;
    C-z)
      tmux_key C-z
      for _ in $(seq 40); do grep -q '^[^)]*) T' "/proc/$pid/stat" 2>/dev/null && break; sleep 0.05; done
      grep -q '^[^)]*) T' "/proc/$pid/stat" 2>/dev/null || { fault_bad "Ctrl-Z did not stop it"; tmux_stop; return; }
      sleep 0.2
      tmux_line "fg"
      sleep 0.3
      if [ "$point" -ge 9 ]; then
        window_keys Escape a
      elif [ "$point" -lt 8 ]; then
        answer "$point"
        tmux_wait "${waits[$((point + 1))]}" || { tmux_stop; return; }
        tmux_key C-c
      else
        tmux_key C-c
      fi
      ;;
    *) kill -"$sig" "$pid" ;;
  esac
  for _ in $(seq 300); do kill -0 "$pid" 2>/dev/null || break; sleep 0.05; done
  kill -0 "$pid" 2>/dev/null && { fault_bad "the program did not end"; kill -KILL "$pid"; tmux_stop; return; }
  sleep 0.3
  local status
  status=$(tail -n 1 "$status_file" 2>/dev/null)
  tmux_line "stty -a >$after"
  wait_file "$after" 5 || { fault_bad "the shell did not come back"; tmux_stop; return; }
  sleep 0.1
  if [ "$sig" = C-z ]; then
    want=130
    [ "$point" -ge 9 ] && want=0
  else
    want=$((128 + $(signal_number "$sig")))
  fi
  if [ "$status" != "status=$want" ]; then
    fault_bad "$status, not status=$want"
  elif ! cmp -s "$fault_work/before$tried" "$after"; then
    fault_bad "stty -a differs: $(diff "$fault_work/before$tried" "$after" | grep '^[<>]' | tr '\n' ' ')"
  else
    check_records cut
  fi
  pid=""
  tmux_stop
}

for sig in ${ORV_SIGNALS:-INT TERM HUP C-c C-z}; do
  for point in 0 1 2 3 4 5 6 7 8 9 10; do signal_case orvex $point $sig; done
  for point in 0 6 9 10; do signal_case orvan $point $sig; done
done

fault_end
