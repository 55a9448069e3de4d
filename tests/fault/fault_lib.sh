# Helpers of the fault suite: source it from a group's script, after setting
# GROUP (its name in the tally). Every case names what must happen and checks
# it; the tally at the end prints how many cases were tried and failed.
#   fault_init                  Xvfb on a display of its own, a work directory
#   fault_case NAME             starts a case (a fresh directory $dir)
#   fault_ok / fault_bad WHY    the case's verdict
#   fault_end                   prints the tally; exit 1 on any failure
#   run_piped PROGRAM INPUT [SECS] [window keys...]
#                               runs PROGRAM in $dir with INPUT as its standard
#                               input (as the command $run_as, if set, e.g.
#                               setpriv ...); sets $rc, $err (standard error)
#   game_start / game_wait_end / play_to_end / window_keys
#                               a game in the background, played from the
#                               move record's legal moves
#   expect_error CODE           $rc is CODE and standard error is exactly the
#                               one line of that run-time error
#   check_records [finished]    the move record replays (tests/fault/record_check)
#                               and every file's lines end in CR LF
#   tmux_start / tmux_line / tmux_key / tmux_wait TEXT / tmux_stop
#                               a shell in a tmux terminal of its own
# Needs: ORV_BIN (the directory of orvex, orvan, othello-tool, record_check).

here_lib=$(cd "$(dirname "${BASH_SOURCE[0]}")" && pwd)
. "$here_lib/../../scripts/e2e/lib.sh"

# A tmux server of the suite's own: sessions never meet those of other tests.
# Its shells start with the default signal actions even when this script's
# caller ignores some (a job started in the background ignores SIGINT), so a
# signal reaches the program as it would from an operator's terminal.
tmux() { command env --default-signal=HUP,INT,QUIT,TERM,TSTP tmux -L "orv_fault_$$" "$@"; }

tried=0
failed=0
case_name=""
case_done=1
dir=""
rc=0
err=""
tmux_session=""

fault_cleanup() {
  tmux kill-server 2>/dev/null
  [ -n "${pid:-}" ] && kill -KILL "$pid" 2>/dev/null
  [ -n "${mounted:-}" ] && umount "$mounted" 2>/dev/null
  [ -n "$tmux_session" ] && tmux kill-session -t "$tmux_session" 2>/dev/null
  [ -n "${fault_work:-}" ] && chmod -R u+rwx "$fault_work" 2>/dev/null && rm -rf "$fault_work"
  e2e_stop
}

fault_init() {
  for tool in Xvfb xdotool tmux; do
    if ! command -v "$tool" >/dev/null 2>&1; then
      echo "skipped: $tool is not installed"
      exit 77
    fi
  done
  e2e_start_xvfb 1280x1024x24 || exit 1
  trap fault_cleanup EXIT
  export SDL_AUDIODRIVER=dummy
  fault_work=$(mktemp -d /tmp/orv_fault_XXXXXX)
  chmod 755 "$fault_work"
}

fault_case() {
  [ "$case_done" = 1 ] || fault_ok
  case_name=$1
  case_done=0
  tried=$((tried + 1))
  dir="$fault_work/case$tried"
  mkdir -p "$dir"
  chmod 777 "$dir"
}

fault_ok() {
  [ "$case_done" = 1 ] && return 0
  case_done=1
  echo "ok:     $case_name"
}

fault_bad() {
  [ "$case_done" = 1 ] && return 0
  case_done=1
  failed=$((failed + 1))
  echo "FAILED: $case_name: $*"
  [ -n "$err" ] && printf '  standard error: %s\n' "$(printf '%s' "$err" | head -c 400)"
  for f in "$dir"/*; do
    [ -f "$f" ] && { echo "  --- $(basename "$f"):"; head -c 1500 "$f" | cat -A | sed 's/^/  /'; }
  done
  return 0
}

fault_end() {
  [ "$case_done" = 1 ] || fault_ok
  echo "$GROUP: $tried cases tried, $failed failed"
  [ "$failed" -eq 0 ]
  exit $?
}

# The program ends on its own, or the window gets keys until it does.
# Window keys: xdotool key names sent once the window is there, e.g. Escape a.
run_piped() {
  local program=$1 input=$2 secs=${3:-20}
  shift 3 2>/dev/null || shift $#
  local pid wid
  (cd "$dir" && printf '%b' "$input" | exec timeout -s KILL "$secs" ${run_as:-} "$ORV_BIN/$program" \
    >"$fault_work/out" 2>"$fault_work/err") &
  pid=$!
  if [ $# -gt 0 ]; then
    wid=$(e2e_wait_window "${program^^}" 10 2>/dev/null)
    if [ -n "$wid" ]; then
      sleep 0.3
      e2e_keys "$wid" "$@" >/dev/null 2>&1
    fi
  fi
  wait "$pid"
  rc=$?
  err=$(cat "$fault_work/err")
}

expect_error() {
  local code=$1 text
  case $code in
    2) text="file not found" ;;
    3) text="path not found" ;;
    5) text="file access denied" ;;
    100) text="disk read error" ;;
    101) text="disk write error" ;;
    103) text="file not open" ;;
    106) text="invalid numeric format" ;;
  esac
  [ "$rc" = "$code" ] || { fault_bad "exit status $rc, not $code"; return 1; }
  [ "$err" = "Runtime error $code: $text" ] || { fault_bad "standard error is not the one line of error $code"; return 1; }
}

no_files() {
  [ -z "$(ls -A "$dir")" ] || { fault_bad "files were written: $(ls "$dir" | tr '\n' ' ')"; return 1; }
}

# Every line of each round file ends in CR LF (the search log may end in the
# middle of a line only when `cut` is given); the move record replays.
check_records() {
  local want=${1:-} f state
  for f in "$dir"/p*.txt "$dir"/p*.par "$dir"/p*.log; do
    [ -f "$f" ] || continue
    if [ -s "$f" ] && [ "$(tail -c 2 "$f" | od -An -c | tr -d ' ')" != '\r\n' ]; then
      if [ "$want" != cut ] || [ "${f##*.}" != log ]; then
        fault_bad "$(basename "$f") ends in the middle of a line"
        return 1
      fi
    fi
    [ "$(grep -c $'\r$' "$f")" = "$(wc -l <"$f")" ] ||
      { fault_bad "$(basename "$f") has a line without CR LF"; return 1; }
  done
  for f in "$dir"/p*.txt; do
    [ -f "$f" ] || continue
    state=$("$ORV_BIN/record_check" "$f" 2>&1) || { fault_bad "$state"; return 1; }
    if [ "$want" = finished ] && ! grep -qx 'finished 1' <<<"$state"; then
      fault_bad "the game has no result"
      return 1
    fi
  done
  return 0
}

tmux_start() {
  tmux_session="orv_fault_$$_$tried"
  tmux new-session -d -s "$tmux_session" -x 150 -y 50 "env PS1='$ ' bash --norc --noprofile -i"
  sleep 0.3
  tmux send-keys -t "$tmux_session" -l "cd '$dir'; export DISPLAY='$DISPLAY' SDL_AUDIODRIVER=dummy"
  tmux send-keys -t "$tmux_session" Enter
}

tmux_stop() {
  [ -n "$tmux_session" ] && tmux kill-session -t "$tmux_session" 2>/dev/null
  tmux_session=""
}

tmux_line() { tmux send-keys -t "$tmux_session" -l -- "$1"; tmux send-keys -t "$tmux_session" Enter; }
tmux_key() { tmux send-keys -t "$tmux_session" "$@"; }

# Waits until the terminal shows TEXT (trailing blanks dropped), at most SECS.
tmux_wait() {
  local text=$1 secs=${2:-15} i
  while [ "${text% }" != "$text" ]; do text="${text% }"; done
  for i in $(seq $((secs * 10))); do
    tmux capture-pane -p -t "$tmux_session" 2>/dev/null | grep -qF -- "$text" && return 0
    sleep 0.1
  done
  fault_bad "the terminal never showed '$1'"
  tmux capture-pane -p -t "$tmux_session" 2>/dev/null | grep -v '^$' | tail -8 | sed 's/^/  | /'
  return 1
}

# Waits until FILE exists (at most SECS).
wait_file() {
  local f=$1 secs=${2:-10} i
  for i in $(seq $((secs * 20))); do
    [ -e "$f" ] && return 0
    sleep 0.05
  done
  return 1
}

# A game in the background: PROGRAM with the dialog INPUT piped in; sets $pid
# (the program itself) and, once its window is there, $wid.
game_start() {
  local program=$1 input=$2
  wid=""
  printf '%b' "$input" >"$fault_work/input"
  (cd "$dir" && exec "$ORV_BIN/$program" <"$fault_work/input" >"$fault_work/out" 2>"$fault_work/err") &
  pid=$!
  wid=$(e2e_wait_window "${program^^}" 15 2>/dev/null) || wid=""
  [ -n "$wid" ]
}

# Waits at most SECS for the game's program to end; sets $rc and $err
# (rc 124 when it did not end and was killed).
game_wait_end() {
  local secs=${1:-20} i
  for i in $(seq $((secs * 20))); do
    kill -0 "$pid" 2>/dev/null || break
    sleep 0.05
  done
  if kill -0 "$pid" 2>/dev/null; then
    kill -KILL "$pid" 2>/dev/null
    wait "$pid" 2>/dev/null
    rc=124
  else
    wait "$pid"
    rc=$?
  fi
  err=$(cat "$fault_work/err")
}

# Keys into the game's window, quickly.
window_keys() {
  timeout 20 xdotool key --window "$wid" --clearmodifiers --delay 15 "$@" >/dev/null 2>&1 ||
    timeout 20 xdotool key --clearmodifiers --delay 15 "$@" >/dev/null 2>&1
}

# The move record's state (record_check's lines) as variables: plies, tomove,
# moves, finished. False when the record does not replay.
read_state() {
  local s
  s=$("$ORV_BIN/record_check" "$dir/p7.txt" 2>&1) || { state_error=$s; return 1; }
  plies=$(sed -n 's/^plies //p' <<<"$s")
  tomove=$(sed -n 's/^tomove //p' <<<"$s")
  moves=$(sed -n 's/^moves//p' <<<"$s")
  finished=$(sed -n 's/^finished //p' <<<"$s")
  cursor=$(sed -n 's/^cursor //p' <<<"$s")
}

# Plays square (e.g. C4). With FROM ("C R", where the cursor starts) it walks
# straight there; without, a stray "n" answers any open question and the
# cursor is pushed to A1 first (it never wraps; each push at the edge beeps).
play_square() {
  local sq=$1 from=${2:-} col row fc fr keys=(n)
  col=$(($(printf '%d' "'${sq:0:1}") - 64))
  row=${sq:1:1}
  if [ -n "$from" ]; then
    read -r fc fr <<<"$from"
    keys=()
  else
    fc=1 fr=1
    for _ in 1 2 3 4 5 6 7; do keys+=(Left Up); done
  fi
  for ((i = fc; i < col; i++)); do keys+=(Right); done
  for ((i = fc; i > col; i--)); do keys+=(Left); done
  for ((i = fr; i < row; i++)); do keys+=(Down); done
  for ((i = fr; i > row; i--)); do keys+=(Up); done
  window_keys "${keys[@]}" Return
}

# Plays the human's side (HUMAN 1 black, 2 white) to the end of the game with
# legal moves read from the move record, calling the function STORM (if
# given) before each move. Ends when the program does; false when the record
# breaks or nothing moves for 30 s.
play_to_end() {
  local human=$1 storm=${2:-} seen=-1 still=0 list from
  while kill -0 "$pid" 2>/dev/null; do
    if ! read_state; then
      kill -0 "$pid" 2>/dev/null || break
      fault_bad "the move record does not replay: $state_error"
      return 1
    fi
    if [ "$plies" != "$seen" ]; then
      seen=$plies
      still=0
    fi
    still=$((still + 1))
    [ $still -gt 300 ] && { fault_bad "nothing happened for 30 s at ply $plies"; return 1; }
    if [ "$finished" = 1 ]; then
      window_keys Return
      sleep 0.3
    elif [ "$tomove" = "$human" ] && [ $((still % 50)) = 1 ]; then
      # The human's turn (asked again after 5 s without a ply).
      # The cursor is where the record says unless a storm or a retry moved it.
      from=$cursor
      [ $still -gt 1 ] && from=""
      if [ -n "$storm" ] && [ "$storms_left" -gt 0 ]; then
        $storm
        from=""
        sleep 0.4
        read_state || continue
        [ "$plies" != "$seen" ] && continue
      fi
      read -ra list <<<"$moves"
      if [ ${#list[@]} -eq 0 ]; then
        window_keys n Return
      else
        play_square "${list[$((RANDOM % ${#list[@]}))]}" "$from"
      fi
    fi
    sleep 0.1
  done
  return 0
}
