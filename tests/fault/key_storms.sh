#!/usr/bin/env bash
# Fault suite, key storms: bursts of random keys (arrows, Enter, Backspace and
# Escape with both answers, letters, digits, keypad keys, held-down keys) typed
# into the window during the human's turns, then legal play to the end. No
# illegal ply may be played, the records must replay and the game must end
# normally; the program answers throughout (nothing still for 30 s).
#   key_storms.sh BIN_DIR [STORMS_PER_GAME]
set -uo pipefail
export ORV_BIN=$(realpath "${1:?usage: key_storms.sh BIN_DIR}")
GROUP="key storms"
. "$(dirname "$0")/fault_lib.sh"
fault_init
RANDOM=${ORV_FAULT_SEED:-1711}

pool=(Up Down Left Right Up Down Left Right Return Return BackSpace BackSpace Escape a a n n
      o h x q A N K 0 1 5 9 space Tab KP_8 KP_4 KP_6 KP_2 KP_5 KP_Enter KP_Home F1 Home Delete
      Insert Page_Down)
storms=${2:-4}
storms_left=0
question=""  # the yes/no question a storm has left open, if any
storm_keys=0

# A burst of 10 to 35 keys. An "a" is never typed while an Escape question
# may be open (it would end the program); the burst closes any question it
# may have left open with "n".
storm() {
  [ $storms_left -gt 0 ] || return 0
  storms_left=$((storms_left - 1))
  local keys=() k j r
  for ((j = 10 + RANDOM % 25; j > 0; j--)); do
    k=${pool[$((RANDOM % ${#pool[@]}))]}
    # Escape and Backspace open a yes/no question that takes only a or n;
    # Escape's is answered n, so the game goes on.
    [ "$k" = a ] && [ "$question" = escape ] && k=n
    case $k in
      a | n) question="" ;;
      Escape) if [ -z "$question" ]; then question=escape; fi ;;
      BackSpace) if [ -z "$question" ]; then question=back; fi ;;
    esac
    keys+=("$k")
    if [ $((RANDOM % 8)) = 0 ]; then
      case $k in Up | Down | Left | Right | KP_8 | KP_2 | x) for ((r = 0; r < 12; r++)); do keys+=("$k"); done ;; esac
    fi
  done
  # A question left open would take the keys that follow the storm.
  [ -n "$question" ] && keys+=(n) && question=""
  storm_keys=$((storm_keys + ${#keys[@]}))
  window_keys "${keys[@]}"
}

# Refused keys beep for 100 or 200 ms each, so a storm takes a few seconds.
for game in "orvex n" "orvan a"; do
  read -r program colour <<<"$game"
  for _ in 1; do
    human=1
    [ $colour = a ] && human=2
    fault_case "$program plays $([ $colour = a ] && echo black || echo white): $storms key storms, then legal play to the end"
    storms_left=$storms
    storm_keys=0
    if ! game_start "$program" "7\nNovak\n0.1\n$colour\na\n\n"; then
      fault_bad "no window"
      continue
    fi
    play_to_end $human storm
    game_wait_end 15
    if [ "$rc" != 0 ] || [ -n "$err" ]; then
      fault_bad "exit status $rc"
    elif [ ! -f "$dir/p7.par" ]; then
      fault_bad "no game record"
    else
      check_records finished && echo "  ($storm_keys storm keys; $(grep -c '^back' "$dir/p7.txt") back lines; $(grep -c '' "$dir/p7.txt") record lines)"
    fi
  done
done

# Escape answered "a" in the middle of the game ends it: status 0, the plies
# so far in the move record, no result, no game record.
fault_case "orvex: Escape a after a storm ends the program with the plies kept"
storms_left=1
if game_start orvex "7\nNovak\n0.1\nn\na\n\n"; then
  play_square D3
  sleep 1
  storm
  sleep 0.5
  window_keys Escape a
  game_wait_end 10
  read_state
  if [ "$rc" != 0 ]; then fault_bad "exit status $rc"
  elif [ -e "$dir/p7.par" ] || [ "$finished" != 0 ]; then fault_bad "a result or game record was written"
  else check_records; fi
else
  fault_bad "no window"
fi

fault_end
