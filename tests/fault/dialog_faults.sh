#!/usr/bin/env bash
# Fault suite, bad dialog input and bad position entry, both programs:
# the end of the input at every question (standard input a pipe, and a
# terminal in tmux), very long names, bytes 0x80-0xFF and control characters
# in the name, answers other than the letters asked for, and typed positions
# with rows too long, too short, empty, odd characters, too few or too many
# rows, and no legal move for either side.
#   dialog_faults.sh BIN_DIR
set -uo pipefail
export ORV_BIN=$(realpath "${1:?usage: dialog_faults.sh BIN_DIR}")
GROUP="bad dialog input and position entry"
. "$(dirname "$0")/fault_lib.sh"
fault_init

# The program plays white, so the human moves first and Escape a ends at once.
answers="7\nNovak\n1\nn\n"

for program in orvex orvan; do
  # End of input (a pipe) at every question: error 100 and no file at all.
  for input in "" "7" "7\n" "7\nNovak\n" "7\nNovak\n1\n" "7\nNovak\n1\nx\n" "$answers" \
               "${answers}a\n" "${answers}p\n" "${answers}p\nccc\nbbb\n" \
               "${answers}p\n\n\n\n\n\n\n\n\n" "${answers}p\n\n\n\n\n\n\n\n\na"; do
    fault_case "$program: end of piped input after '${input//\\n/|}': error 100, no file"
    run_piped "$program" "$input" 10
    expect_error 100 && no_files
  done

  # Numbers the dialog refuses: error 106 before any file exists.
  bad_rounds=("abc" "7x" "1e3" "7.0" "99999999999999999999")
  [ $program = orvex ] && bad_rounds+=("32768" "-32769")
  for round in "${bad_rounds[@]}"; do
    fault_case "$program: round '$round': error 106, no file"
    run_piped "$program" "$round\n" 10
    expect_error 106 && no_files
  done
  for minutes in "1e308" "1e3" "inf" "nan" "--5" "-166.7" "99999999999999999999" "7,5" "1666.7"; do
    fault_case "$program: time limit '$minutes': error 106, no file"
    run_piped "$program" "7\nNovak\n$minutes\n" 10
    expect_error 106 && no_files
  done

  # A terminal: Ctrl-D on an empty line at each question that reads a line.
  steps=("7" "Novak" "1" "n" "a" "")
  waits=("Zadejte poradi kola turnaje : " "Zadejte jmeno hrace : "
         "Zadejte casovy limit na partii v minutach : " "cerne kameny? a/n "
         "Souhlasite s timto nastavenim ? a/n/p/k " "Pro zacatek partie stisknete enter ")
  for q in 0 1 2 3 4 5; do
    fault_case "$program: Ctrl-D in a terminal at '${waits[$q]}': error 100, terminal as before"
    tmux_start
    tmux_line "stty -a >../before$tried; $ORV_BIN/$program; echo status=\$? >../status$tried; stty -a >../after$tried"
    ok=1
    for ((s = 0; s < q; s++)); do
      tmux_wait "${waits[$s]}" || { ok=0; break; }
      tmux_line "${steps[$s]}"
    done
    if [ $ok = 1 ] && tmux_wait "${waits[$q]}"; then
      tmux_key C-d
      if wait_file "$fault_work/after$tried" 10; then
        sleep 0.2
        if ! grep -qx 'status=100' "$fault_work/status$tried"; then
          fault_bad "$(cat "$fault_work/status$tried")"
        elif ! cmp -s "$fault_work/before$tried" "$fault_work/after$tried"; then
          fault_bad "stty -a differs after the program"
        elif ! tmux capture-pane -p -t "$tmux_session" | grep -qx 'Runtime error 100: disk read error'; then
          fault_bad "the terminal does not show the error line"
        else
          [ -z "$(ls -A "$dir")" ] || fault_bad "files were written"
        fi
      else
        fault_bad "the program did not end"
      fi
    fi
    tmux_stop
  done

  # Names: what the move record's first line then holds.
  name_case() {  # description, typed name line(s), expected first line
    fault_case "$program: $1"
    run_piped "$program" "7\n$2\n1\nn\na\n\n" 20 Escape a
    local first
    first=$(head -n 1 "$dir/p7.txt" 2>/dev/null | tr -d '\r')
    if [ "$rc" != 0 ]; then
      fault_bad "exit status $rc"
    elif [ "$first" != "$3" ]; then
      fault_bad "first line of p7.txt is '$(printf '%s' "$first" | head -c 80 | cat -A)'"
    else
      check_records
    fi
  }
  long=$(head -c 10000 /dev/zero | tr '\0' 'x')
  name_case "a 10000-character name is cut to 255 in the title" "$long" "${long:0:255}"
  high_typed=$(printf '\\x%02x' $(seq 128 255))
  name_case "bytes 0x80-0xFF in the name stay as typed" "$high_typed" "$(printf '%b' "$high_typed") - ${program^^}"
  name_case "a CR inside the name: asked again" 'Nov\rak\nNovak' "Novak - ${program^^}"
  name_case "an escape sequence in the name: asked again" '\033[2J\nNovak' "Novak - ${program^^}"
  name_case "a tab and a NUL in the name: asked again" 'a\tb\nc\0d\nNovak' "Novak - ${program^^}"

  # A 10000-character name typed on a terminal: the terminal's line editing
  # keeps at most 4095 characters of a line; the title holds the first 255.
  fault_case "$program: a 10000-character name typed on a terminal"
  tmux_start
  tmux_line "$ORV_BIN/$program; echo status=\$? >$fault_work/status$tried"
  if tmux_wait "Zadejte poradi kola turnaje : "; then
    tmux_line 7
    tmux_wait "Zadejte jmeno hrace : " && tmux_line "$long"
    for a in 1 n a ""; do sleep 0.3; tmux_line "$a"; done
    if wid=$(e2e_wait_window "${program^^}" 15 2>/dev/null); then
      sleep 0.3
      window_keys Escape a
      wait_file "$fault_work/status$tried" 10
      if ! grep -qx 'status=0' "$fault_work/status$tried" 2>/dev/null; then fault_bad "did not end with status 0"
      elif [ "$(head -n 1 "$dir/p7.txt" | tr -d '\r')" != "${long:0:255}" ]; then fault_bad "wrong title"
      else check_records; fi
    else
      fault_bad "no window"
    fi
  fi
  tmux_stop

  # Letters other than those asked for repeat the question; "ano" counts as a.
  fault_case "$program: wrong letters at both questions, then answers"
  run_piped "$program" "7\nNovak\n1\nx\nA\n\nN\nne\nq\nK\n \nano\n\n" 20 Escape a
  if [ "$rc" != 0 ]; then fault_bad "exit status $rc"
  elif [ "$(head -n 1 "$dir/p7.txt" | tr -d '\r')" != "Novak - ${program^^}" ]; then fault_bad "wrong title"
  else check_records; fi

  # Position entry.
  pos_case() {  # description, typed rows (\n-separated, then the two keys), expected block rows
    fault_case "$program: position entry: $1"
    run_piped "$program" "${answers}p\n$2\n" 20 "${@:4}"
    local block
    block=$(sed -n '6,13p' "$dir/p7.txt" 2>/dev/null | tr -d '\r' | tr '\n' '|')
    if [ "$rc" != 0 ]; then
      fault_bad "exit status $rc"
    elif [ "$block" != "$3" ]; then
      fault_bad "start block is '$block'"
    else
      check_records "${finished:-}"
    fi
  }
  e="0 0 0 0 0 0 0 0 "
  std="$e|$e|$e|0 0 0 2 1 0 0 0 |0 0 0 1 2 0 0 0 |$e|$e|$e|"
  finished="" pos_case "rows of 12 characters count their first 8" \
    "xxxxxxxxbbbb\nxxxxxxxxcccc\n\nxxxbcxxxbc\nxxxcbxxxcb\n\n\n\naa" "$std" Escape a
  finished="" pos_case "empty and short rows, capitals, digits, tabs, high bytes" \
    "\n\nB C 1 2\n\tbc\033\n\xe9\xffcb\n\x80\x01\x7f\nbc\xc3\xa9\nc\naa" \
    "$e|$e|$e|0 2 1 0 0 0 0 0 |0 0 1 2 0 0 0 0 |$e|2 1 0 0 0 0 0 0 |1 0 0 0 0 0 0 0 |" Escape a
  finished="" pos_case "a ninth row is read as the two keys" \
    "\n\n\nxxxbc\nxxxcb\n\n\n\ncccccccc" "$std" Escape a
  # Black to move, nobody can move: two passes, the human's pass waits for Enter.
  c8="1 1 1 1 1 1 1 1 "
  finished=finished pos_case "no legal move for either side (a full board)" \
    "cccccccc\ncccccccc\ncccccccc\ncccccccc\ncccccccc\ncccccccc\ncccccccc\ncccccccc\naa" \
    "$c8|$c8|$c8|$c8|$c8|$c8|$c8|$c8|" Return Return
  finished=finished pos_case "no legal move for either side (one black disc, white to move)" \
    "c\n\n\n\n\n\n\n\nan" "1 0 0 0 0 0 0 0 |$e|$e|$e|$e|$e|$e|$e|" Return Return
  finished=finished pos_case "an empty board" "\n\n\n\n\n\n\n\naa" "$e|$e|$e|$e|$e|$e|$e|$e|" Return Return
done

fault_end
