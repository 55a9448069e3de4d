# Helpers for end-to-end tests of the real programs in a real window under
# Xvfb: source this file, then
#   e2e_start_xvfb              starts Xvfb on a free display, exports DISPLAY
#   e2e_wait_window NAME [SECS] prints the id of the window titled NAME
#   e2e_wait_line FILE TEXT [SECS]  waits until FILE has a line equal to TEXT
#   e2e_wait_lines FILE N [SECS]    waits until FILE has at least N lines
#   e2e_keys WID KEY...         focuses the window and presses xdotool keys
#   e2e_type WID TEXT           focuses the window and types TEXT
#   e2e_screenshot WID FILE     writes the window's pixels as XWD
#   e2e_stop                    ends Xvfb (also run on exit by e2e_start_xvfb)
# Every wait has a timeout; a helper that fails prints why and returns 1.

E2E_XVFB_PID=""
E2E_TMP=""

e2e_have_tools() {
  local t
  for t in Xvfb xdotool xwd; do
    command -v "$t" >/dev/null 2>&1 || { echo "e2e: $t is not installed"; return 1; }
  done
}

e2e_stop() {
  if [ -n "$E2E_XVFB_PID" ]; then
    kill "$E2E_XVFB_PID" 2>/dev/null || true
    wait "$E2E_XVFB_PID" 2>/dev/null || true
    E2E_XVFB_PID=""
  fi
  if [ -n "$E2E_TMP" ]; then
    rm -rf "$E2E_TMP"
    E2E_TMP=""
  fi
}

# Xvfb picks a free display itself and writes its number when it is ready.
e2e_start_xvfb() {
  local size=${1:-1280x1024x24} i
  E2E_TMP=$(mktemp -d)
  trap e2e_stop EXIT
  Xvfb -displayfd 7 -screen 0 "$size" -nolisten tcp -noreset 7>"$E2E_TMP/display" \
    >"$E2E_TMP/xvfb.log" 2>&1 &
  E2E_XVFB_PID=$!
  for i in $(seq 1 100); do
    if [ -s "$E2E_TMP/display" ] && grep -q '[0-9]' "$E2E_TMP/display"; then
      export DISPLAY=":$(tr -dc '0-9' <"$E2E_TMP/display")"
      return 0
    fi
    kill -0 "$E2E_XVFB_PID" 2>/dev/null || break
    sleep 0.1
  done
  echo "e2e: Xvfb did not start"
  cat "$E2E_TMP/xvfb.log"
  return 1
}

e2e_wait_window() {
  local name=$1 secs=${2:-10} i id
  for i in $(seq 1 $((secs * 10))); do
    id=$(xdotool search --onlyvisible --name "^${name}\$" 2>/dev/null | head -n 1)
    if [ -n "$id" ]; then
      echo "$id"
      return 0
    fi
    sleep 0.1
  done
  echo "e2e: no window titled '$name' after ${secs}s" >&2
  return 1
}

e2e_wait_line() {
  local file=$1 text=$2 secs=${3:-10} i
  for i in $(seq 1 $((secs * 20))); do
    grep -qxF "$text" "$file" 2>/dev/null && return 0
    sleep 0.05
  done
  echo "e2e: '$text' did not appear in $file after ${secs}s" >&2
  return 1
}

e2e_wait_lines() {
  local file=$1 want=$2 secs=${3:-10} i have=0
  for i in $(seq 1 $((secs * 20))); do
    have=$(wc -l <"$file" 2>/dev/null || echo 0)
    [ "$have" -ge "$want" ] && return 0
    sleep 0.05
  done
  echo "e2e: $file has $have lines, not $want, after ${secs}s" >&2
  return 1
}

e2e_focus() {
  timeout 5 xdotool windowfocus --sync "$1" 2>/dev/null || xdotool windowfocus "$1"
}

e2e_keys() {
  local wid=$1
  shift
  e2e_focus "$wid"
  timeout 20 xdotool key --clearmodifiers --delay 60 "$@"
}

e2e_type() {
  e2e_focus "$1"
  timeout 20 xdotool type --delay 60 "$2"
}

e2e_screenshot() {
  timeout 10 xwd -silent -id "$1" >"$2"
}
