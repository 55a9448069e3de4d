#!/usr/bin/env bash
# Fault suite, power cut: the program is killed (SIGKILL) at random moments:
# during the speed benchmark, while the engine thinks, during the endgame
# solver, while the human moves, right after the human's Enter. Afterwards
# every complete line of the move record, game record and search log must be
# intact (CR LF, the move record replaying legally, nothing half written in
# it) and no ply that was played may be missing; only the search block that
# was cut may be unfinished.
#   power_cut.sh BIN_DIR [KILLS_PER_MOMENT]
set -uo pipefail
export ORV_BIN=$(realpath "${1:?usage: power_cut.sh BIN_DIR}")
kills=${2:-3}
GROUP="power cut"
. "$(dirname "$0")/fault_lib.sh"
fault_init
RANDOM=${ORV_FAULT_SEED:-2718}

# Milliseconds from 0 to $1 - 1, as seconds for sleep.
random_wait() { local ms=$((RANDOM % $1)); sleep "$((ms / 1000)).$(printf '%03d' $((ms % 1000)))"; }

cut() {
  kill -KILL "$pid" 2>/dev/null
  wait "$pid" 2>/dev/null
  pid=""
}

# After the cut: the files as the checks want them, the search log beginning
# with its version line, and at least `$1` plies in the move record.
after_cut() {
  local want_plies=${1:-0} version=$2
  if [ -f "$dir/p7.log" ] && [ "$(head -n 1 "$dir/p7.log" | tr -d '\r')" != "Verze $version" ]; then
    fault_bad "the search log lost its version line"
    return 1
  fi
  check_records cut || return 1
  [ -s "$dir/p7.txt" ] || return 0
  read_state
  [ "$plies" -ge "$want_plies" ] || fault_bad "$plies plies in the move record, $want_plies were played"
}

for program in orvex orvan; do
  version=19.1.2001
  [ $program = orvan ] && version=15.9.2000
  for ((k = 0; k < kills; k++)); do
    # The benchmark takes the second after the dialog.
    fault_case "$program: killed during the speed benchmark"
    printf '%b' "7\nNovak\n1\na\na\n\n" >"$fault_work/input"
    (cd "$dir" && exec "$ORV_BIN/$program" <"$fault_work/input" >/dev/null 2>&1) &
    pid=$!
    random_wait 1000
    cut
    after_cut 0 $version

    # The program plays black: it thinks first (about 0.7 s).
    fault_case "$program: killed while the engine thinks"
    if game_start $program "7\nNovak\n1\na\na\n\n"; then
      random_wait 900
      cut
      after_cut 0 $version
    else
      fault_bad "no window"
    fi

    # A position with 16 empty squares, the program (white) to move: ORVEX's
    # endgame solver takes most of a second over it.
    fault_case "$program: killed during the endgame solver"
    rows="cccccccc\ncbbbbbbc\ncbcccbbc\ncbcbcbbc\ncbbcbcbc\nccbbbbcc\n\n\n"
    if game_start $program "7\nNovak\n1\na\np\n${rows}an\n"; then
      random_wait 900
      cut
      after_cut 0 $version
    else
      fault_bad "no window"
    fi

    # The human (black) plays some moves, then the program is killed while
    # the entry waits for a key, or right after an Enter.
    for moment in "while the human moves" "right after the human's Enter"; do
      fault_case "$program: killed $moment"
      if ! game_start $program "7\nNovak\n0.2\nn\na\n\n"; then
        fault_bad "no window"
        continue
      fi
      n=$((1 + RANDOM % 4))
      played=0
      for ((m = 0; m < n; m++)); do
        read_state || break
        read -ra list <<<"$moves"
        [ ${#list[@]} -gt 0 ] || break
        play_square "${list[$((RANDOM % ${#list[@]}))]}"
        played=$((plies + 1))
        # The program's reply follows; wait for it.
        for _ in $(seq 100); do read_state && [ "$plies" -ge $((played + 1)) ] && break; sleep 0.05; done
        played=$plies
      done
      if [ "$moment" = "while the human moves" ]; then
        random_wait 500
        cut
        after_cut "$played" $version
      else
        read_state
        read -ra list <<<"$moves"
        if [ ${#list[@]} -gt 0 ]; then
          play_square "${list[0]}"
          random_wait 40
        fi
        cut
        after_cut "$played" $version
      fi
    done
  done
done

fault_end
