#!/usr/bin/env bash
# Fault suite, the analysis tool: every command that its usage text lists,
# with hostile arguments (missing, empty, wrong lengths, bad characters,
# huge, negative and non-numbers, 100 kB, line breaks, unknown options) and
# with random mixtures of them. Each call must end within its time with exit
# status 2, exactly one line on standard error and nothing on standard output:
# never a crash, a hang or a run. Standard input is /dev/null, so commands
# that read it (the protocol front-ends) see its end at once.
#   tool_faults.sh OTHELLO_TOOL [RANDOM_CASES]
set -uo pipefail
tool=$(realpath "${1:?usage: tool_faults.sh OTHELLO_TOOL [RANDOM_CASES]}")
random_cases=${2:-300}
work=$(mktemp -d /tmp/orv_tool_fault_XXXXXX)
trap 'rm -rf "$work"' EXIT
cd "$work" || exit 1

tried=0
failed=0
declare -A per_command

# One call: exit status 2, one line on standard error, no output, in time.
hostile() {
  local what=$1
  shift
  tried=$((tried + 1))
  timeout -s KILL 20 "$tool" "$@" </dev/null >out 2>err
  local rc=$? lines
  lines=$(grep -c '' err)
  if [ "$rc" -ne 2 ] || [ "$lines" -ne 1 ] || [ -s out ]; then
    failed=$((failed + 1))
    echo "FAILED: $what: exit status $rc, $lines lines on standard error, $(wc -c <out) bytes of output"
    printf '  arguments:'
    printf ' [%s]' "$(printf '%s' "$@" | head -c 120 | cat -v)"
    echo
    head -c 300 err | cat -v | sed 's/^/  /'
  fi
}

usage=$("$tool" help </dev/null)
mapfile -t commands < <(printf '%s\n' "$usage" | sed -n 's/^  \([a-z][a-z0-9-]*\)\( .*\)\{0,1\}$/\1/p' | grep -vx help)
[ "${#commands[@]}" -ge 5 ] || { echo "FAILED: the usage text names only: ${commands[*]}"; exit 1; }
echo "commands: ${commands[*]}"

start="---------------------------OX------XO--------------------------- X"
board64=${start:0:64}
k100=$(head -c 100000 /dev/zero | tr '\0' '9')
x100=$(head -c 100000 /dev/zero | tr '\0' 'X')
bad_numbers=("" "abc" "-99999999999999999999" "99999999999999999999" "1e308" "-1e308" "nan"
             "inf" "-inf" "1,5" "$k100" $'1\n2' "--" "5x" $'\x80\xff' "0x")
bad_positions=("" "${board64:0:63} X" "${board64}X X" "${board64} Z" "${board64}"
               "${board64} X O" "$(printf 'Z%.0s' {1..64}) X" "${board64/O/#} X"
               "$x100" $'-\n'"${board64:1} X" "${board64}"$'\t\t\n')
# File names that cannot be written or read: none, a directory, a missing
# directory, a name too long for the system.
bad_files=("" "/" "/nonexistent-dir/x" "$x100" "$(head -c 300 /dev/zero | tr '\0' 'f')/x")
bad_words=("--bogus" "-x" "--" "-" "$x100" $'a\nb' $'\x01\x02' "%s%n%s" "\$(echo)")

# The argument a command's usage text names in each place: POSITION, DEPTH,
# another upper-case word, or an option with the value its text names.
required_of() { printf '%s\n' "$usage" | sed -n "s/^  $1 //p" | sed 's/\[[^]]*\]//g' | tr ' ' '\n' | grep -v '^$'; }
options_of() { printf '%s\n' "$usage" | sed -n "s/^  $1 //p" | grep -o -- '--[a-z-]* [A-Za-z0-9|._]*' ; }
flags_of() { printf '%s\n' "$usage" | sed -n "s/^  $1 //p" | grep -o -- '\[--[a-z-]*\]' | tr -d '[]'; }

# A valid value for each placeholder, so that a single bad argument is the
# only thing wrong with the call.
valid_of() {
  case $1 in
    POSITION) printf '%s' "$start" ;;
    DEPTH | D | N | S | M) printf '1' ;;
    --*) printf '%s' "$1" ;;
    *) printf '1' ;;
  esac
}

for c in "${commands[@]}"; do
  before=$tried
  mapfile -t required < <(required_of "$c")
  mapfile -t options < <(options_of "$c")
  mapfile -t flags < <(flags_of "$c")
  valid=()
  for r in "${required[@]}"; do valid+=("$(valid_of "$r")"); done
  if [ "${#required[@]}" -gt 0 ]; then
    hostile "$c with no arguments" "$c"
  fi
  # Each required place with every bad value in turn, the others valid.
  for i in "${!required[@]}"; do
    case ${required[$i]} in
      POSITION) values=("${bad_positions[@]}") ;;
      FILE | *.png | *.txt) values=("${bad_files[@]}") ;;
      --*) continue ;;
      *) values=("${bad_numbers[@]}") ;;
    esac
    for v in "${values[@]}" "${bad_words[@]}"; do
      args=("${valid[@]}")
      args[$i]=$v
      hostile "$c: bad ${required[$i]}" "$c" "${args[@]}"
    done
  done
  # Each option without a value and with every bad value; an unknown option;
  # a flag given a value; an argument too many.
  for o in "${options[@]}"; do
    name=${o%% *}
    case ${o#* } in
      FILE | *.png | *.txt) values=("${bad_files[@]}") ;;
      *) values=("${bad_numbers[@]}") ;;
    esac
    hostile "$c: $name without a value" "$c" "${valid[@]}" "$name"
    for v in "${values[@]}"; do
      hostile "$c: bad $name" "$c" "${valid[@]}" "$name" "$v"
    done
  done
  for w in "${bad_words[@]}"; do
    hostile "$c: unknown argument" "$c" "${valid[@]}" "$w"
  done
  for f in "${flags[@]}"; do
    hostile "$c: $f twice and an extra word" "$c" "${valid[@]}" "$f" "$f" "extra"
  done
  per_command[$c]=$((tried - before))
done

# Unknown commands.
for w in "bogus" "PERFT" "" "$x100" $'moves\n' "-v" "--version"; do
  hostile "unknown command" "$w"
done

# Random mixtures: a command and up to six arguments drawn from the valid and
# the bad ones, with one unknown option somewhere, so every call is refused
# before it could start a long run.
pool=("$start" "$board64" "X" "O" "1" "0" "-1" "60" "--seed" "--depth" "--budget" "--games"
      "--minutes" "--used" "--limit" "--time" "--no-reference" "${bad_numbers[@]}"
      "${bad_positions[@]}")
RANDOM=${ORV_FAULT_SEED:-4242}
for ((n = 0; n < random_cases; n++)); do
  c=${commands[$((RANDOM % ${#commands[@]}))]}
  args=()
  for ((k = RANDOM % 7; k > 0; k--)); do args+=("${pool[$((RANDOM % ${#pool[@]}))]}"); done
  at=$((RANDOM % (${#args[@]} + 1)))
  args=("${args[@]:0:$at}" "--zz$RANDOM" "${args[@]:$at}")
  hostile "$c: random arguments" "$c" "${args[@]}"
done

for c in "${!per_command[@]}"; do echo "  $c: ${per_command[$c]} calls"; done | sort
echo "  random mixtures: $random_cases calls"
echo "the tool: $tried cases tried, $failed failed"
[ "$failed" -eq 0 ]
