#!/usr/bin/env bash
# Fault suite, disk faults: a directory the program may not write (as a user
# without rights), a directory in place of each of the three round files,
# /dev/full in place of each, and a small tmpfs that fills up during the game.
# Each must end with the run-time error and its code at the failing operation,
# with the lines written before intact and the window gone.
#   disk_faults.sh BIN_DIR
set -uo pipefail
export ORV_BIN=$(realpath "${1:?usage: disk_faults.sh BIN_DIR}")
GROUP="disk faults"
. "$(dirname "$0")/fault_lib.sh"
fault_init

answers="7\nNovak\n1\nn\na\n\n"
# A typed position where nobody can move: the game ends after two passes (the
# human's waits for Enter), the result is written, Enter ends the program.
no_moves="7\nNovak\n1\nn\np\nc\n\n\n\n\n\n\n\naa\n"

log_only() {  # the search log holds just its version line
  [ "$(cat "$dir/p7.log" 2>/dev/null)" = $'Verze '"$1"$'\r' ] || { fault_bad "p7.log is not its version line alone"; return 1; }
}

# Not writable: as nobody when run as root (root may write anywhere). The
# programs are copied where nobody may run them.
mkdir -p "$fault_work/bin"
cp "$ORV_BIN/orvex" "$ORV_BIN/orvan" "$fault_work/bin/"
chmod 755 "$fault_work/bin" "$fault_work/bin"/*
for program in orvex orvan; do
  fault_case "$program: current directory not writable: error 5 when the search log is created"
  if [ "$(id -u)" = 0 ]; then
    chown root:root "$dir"
    chmod 755 "$dir"
    run_as="setpriv --reuid=65534 --regid=65534 --clear-groups"
  else
    chmod 555 "$dir"
    run_as=""
  fi
  bin_dir=$ORV_BIN
  ORV_BIN=$fault_work/bin
  run_piped "$program" "$answers" 20
  ORV_BIN=$bin_dir
  run_as=""
  expect_error 5 && no_files
  chmod 777 "$dir"
done

# ORVEX takes a directory or a link of a round's name as the round's file:
# the round is refused and asked for again.
for name in p7.txt p7.par p7.log; do
  fault_case "orvex: a directory $name: the round is refused, round 8 is played"
  mkdir "$dir/$name"
  run_piped orvex "7\n8\nNovak\n1\nn\na\n\n" 20 Escape a
  if [ "$rc" != 0 ]; then fault_bad "exit status $rc"
  elif ! grep -q 'Soubory se zadanym kolem uz existuji!' "$fault_work/out"; then fault_bad "no refusal"
  elif [ ! -f "$dir/p8.txt" ] || [ -n "$(ls -A "$dir/$name")" ]; then fault_bad "round 8 not played or $name changed"
  else check_records; fi
done
fault_case "orvex: /dev/full linked as p7.log: the round is refused"
ln -s /dev/full "$dir/p7.log"
run_piped orvex "7\n" 20
expect_error 100 && grep -q 'Soubory se zadanym kolem uz existuji!' "$fault_work/out" || fault_bad "no refusal"

# ORVAN writes over a round's files: a directory is access denied (5),
# /dev/full a write error (101), each when that file is written.
for kind in directory full; do
  code=5
  [ $kind = full ] && code=101
  fault_case "orvan: $kind in place of p7.log: error $code at the end of the dialog"
  if [ $kind = directory ]; then mkdir "$dir/p7.log"; else ln -s /dev/full "$dir/p7.log"; fi
  run_piped orvan "$answers" 20
  expect_error $code && [ "$(ls "$dir")" = p7.log ] || fault_bad "other files written"

  fault_case "orvan: $kind in place of p7.txt: error $code when the move record is written"
  if [ $kind = directory ]; then mkdir "$dir/p7.txt"; else ln -s /dev/full "$dir/p7.txt"; fi
  run_piped orvan "$answers" 20
  expect_error $code && log_only 15.9.2000 && [ ! -e "$dir/p7.par" ] || fault_bad "p7.par written"

  fault_case "orvan: $kind in place of p7.par: error $code at the end of the game, the move record complete"
  if [ $kind = directory ]; then mkdir "$dir/p7.par"; else ln -s /dev/full "$dir/p7.par"; fi
  run_piped orvan "$no_moves" 20 Return Return
  if expect_error $code; then
    mv "$dir/p7.par" "$fault_work/par$tried"
    check_records finished
  fi
done

# A small tmpfs with two free pages: the search log outgrows its page while
# ORVEX plays, or the game record finds no room at the end.
if [ "$(id -u)" = 0 ] && command -v mount >/dev/null; then
  for program in orvex orvan; do
    fault_case "$program: a tmpfs that fills up during the game: error 101, earlier lines intact, window gone"
    if ! mount -t tmpfs -o size=256k tmpfs "$dir" 2>/dev/null; then
      fault_bad "mount failed"
      continue
    fi
    mounted=$dir
    dd if=/dev/zero of="$dir/filler" bs=4k count=62 status=none 2>/dev/null
    if game_start "$program" "7\nNovak\n0.5\na\na\n\n"; then
      play_to_end 2
      game_wait_end 10
      rm -f "$dir/filler"
      if expect_error 101; then
        if xdotool search --name "^${program^^}\$" >/dev/null 2>&1; then fault_bad "the window is still there"
        else check_records cut; fi
      fi
    else
      fault_bad "no window"
    fi
    cp -r "$dir" "$fault_work/tmpfs$tried"
    umount "$dir" && mounted=""
  done
else
  echo "skipped: the filling tmpfs needs root to mount it"
fi

fault_end
