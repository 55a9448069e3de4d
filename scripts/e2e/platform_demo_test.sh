#!/usr/bin/env bash
# End-to-end test of the platform layer: the demo program in a real window
# under Xvfb, keys typed with xdotool, screenshots from the X server compared
# with the framebuffer PNG the program writes.
#   platform_demo_test.sh PLATFORM_DEMO XWD_COMPARE [CLOSE_WINDOW]
# Exit 0 passed, 1 failed, 77 skipped (Xvfb, xdotool or xwd missing).
set -uo pipefail
demo=$1
compare=$2
close_window=${3:-}
here=$(cd "$(dirname "$0")" && pwd)
. "$here/lib.sh"

fail() {
  echo "FAIL: $*"
  [ -f "${out:-}" ] && { echo "--- program output"; cat "$out"; }
  [ -f "${err:-}" ] && { echo "--- program errors"; cat "$err"; }
  exit 1
}

# Without a display the program says so in one line and fails.
for driver in x11 offscreen; do
  msg=$(env -u DISPLAY -u WAYLAND_DISPLAY SDL_VIDEODRIVER=$driver timeout 10 "$demo" 2>&1 </dev/null)
  rc=$?
  [ "$rc" -ne 0 ] && [ "$rc" -ne 124 ] || fail "no display ($driver): exit status $rc"
  [ "$(printf '%s\n' "$msg" | wc -l)" -eq 1 ] || fail "no display ($driver): not one line: $msg"
  printf '%s\n' "$msg" | grep -q "no display" || fail "no display ($driver): $msg"
done
echo "ok: no display is one line and a failure"

e2e_have_tools || exit 77
e2e_start_xvfb 1280x1024x24 || fail "Xvfb"
work=$E2E_TMP
out=$work/demo.out
err=$work/demo.err
png=$work/screen.png

"$demo" --png "$png" >"$out" 2>"$err" </dev/null &
pid=$!
trap 'kill $pid 2>/dev/null; e2e_stop' EXIT

wid=$(e2e_wait_window "ORV platform demo" 15) || fail "window"
e2e_wait_line "$out" "frame 0" || fail "first frame"
sleep 0.3

check_screen() {  # what, expected scale
  e2e_screenshot "$wid" "$work/shot.xwd" || fail "screenshot ($1)"
  "$compare" "$work/shot.xwd" "$png" "$2" || fail "$1: the window does not show the framebuffer"
  echo "ok: $1"
}
check_screen "test card at twice the size" 2

# Characters from text input, Enter on both keypads, Backspace, the arrows.
e2e_type "$wid" "an" || fail "xdotool type"
e2e_keys "$wid" Return KP_Enter BackSpace Left Right Up Down || fail "xdotool key"
e2e_wait_line "$out" "frame 9" || fail "nine keys"
expected="key 97
key 110
key 13
key 13
key 8
key 0 75
key 0 77
key 0 72
key 0 80"
got=$(grep '^key' "$out")
[ "$got" = "$expected" ] || fail "key codes: got
$got"
echo "ok: key codes"
sleep 0.3
check_screen "echo of the keys" 2

# A smaller window shows the screen at 1x, centred between black bars.
xdotool windowsize "$wid" 1000 900 || fail "resize"
sleep 0.6
check_screen "letter-boxed at 1x after a resize" 1

# While the program only polls the clock (as an engine does), the window
# still follows a resize and is redrawn.
e2e_keys "$wid" w || fail "xdotool key w"
e2e_wait_line "$out" "key 119" || fail "key w"
sleep 0.2
# (Kept inside the X screen: the screenshot holds only what is on it.)
xdotool windowmove "$wid" 0 0 windowsize "$wid" 1280 1010 || fail "resize"
sleep 0.8
check_screen "redrawn while the clock is polled" 2
e2e_wait_line "$out" "frame 10" 10 || fail "end of the clock polling"

wait_exit() {  # what; sets rc
  for i in $(seq 1 50); do
    kill -0 "$pid" 2>/dev/null || break
    sleep 0.1
  done
  kill -0 "$pid" 2>/dev/null && fail "still running after $1"
  wait "$pid"
  rc=$?
}
e2e_keys "$wid" Escape || fail "xdotool key Escape"
wait_exit Escape
[ "$rc" -eq 0 ] || fail "exit status $rc after Escape"
echo "ok: Escape ends with status 0"

# Closing the window ends the program with status 0, after its own hook.
if [ -z "$close_window" ]; then
  echo "PASS (closing the window not tried: no close_window tool)"
  exit 0
fi
: >"$out"
"$demo" >"$out" 2>"$err" </dev/null &
pid=$!
wid=$(e2e_wait_window "ORV platform demo" 15) || fail "second window"
e2e_wait_line "$out" "frame 0" || fail "first frame of the second run"
"$close_window" "$wid" || fail "close_window"
wait_exit "closing the window"
[ "$rc" -eq 0 ] || fail "exit status $rc after closing the window"
grep -qx "window closed" "$out" || fail "the close hook did not run"
echo "ok: closing the window ends with status 0"
echo "PASS"
