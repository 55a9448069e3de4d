#!/usr/bin/env bash
# Grows the opening book over several machines, round by round: each round's
# jobs (othello-tool book plan) are piped to the hosts in pieces by GNU
# parallel (book search -, each job one search on one thread), their results
# come back over ssh, and book merge adds them and carries the values back.
# A job's result depends only on the job, so the book is the same on any
# hosts and in any pieces as `book expand` on one machine.
#
#   scripts/make-book.sh --hosts LIST --book FILE --dir DIR [--rounds R] [--piece N]
#                        [--tool PATH] [--ssh CMD] -- [PLAN-OPTIONS] -- [SEARCH-OPTIONS]
#
# LIST is GNU parallel's --sshlogin list (':' this machine, 'K/host' K pieces
# at a time there); each host needs othello-tool at PATH (by default this
# checkout's build/bin/othello-tool) and the weights the search options name
# at the same paths. PLAN-OPTIONS are book plan's (--width, --budget,
# --plies, --positions), SEARCH-OPTIONS book search's (--depth, --exact,
# --weights; --jobs is the script's: one search at a time per piece). N jobs
# go to a piece (20). DIR keeps each round (jobs, results and the book after
# it): a stopped run goes on from the last round merged, and the round under
# way is searched again. FILE gets the book after every round.
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)

hosts=
book=
dir=
rounds=1
piece=20
tool=$root/build/bin/othello-tool
ssh=
while [ $# -gt 0 ]; do
  case $1 in
    --hosts|--book|--dir|--rounds|--piece|--tool|--ssh)
      [ $# -ge 2 ] || { echo "make-book: $1 needs a value" >&2; exit 2; } ;;&
    --hosts) hosts=$2; shift 2 ;;
    --book) book=$2; shift 2 ;;
    --dir) dir=$2; shift 2 ;;
    --rounds) rounds=$2; shift 2 ;;
    --piece) piece=$2; shift 2 ;;
    --tool) tool=$2; shift 2 ;;
    --ssh) ssh=$2; shift 2 ;;
    --) shift; break ;;
    -h|--help) sed -n '2,/^[^#]/{/^#/s/^# \{0,1\}//p}' "$0"; exit 0 ;;
    *) echo "make-book: unknown argument $1" >&2; exit 2 ;;
  esac
done
for v in hosts book dir; do
  [ -n "${!v}" ] || { echo "make-book: --$v is needed" >&2; exit 2; }
done
for v in rounds piece; do
  [[ ${!v} =~ ^[1-9][0-9]*$ ]] || { echo "make-book: --$v: a number from 1" >&2; exit 2; }
done
plan=()
while [ $# -gt 0 ] && [ "$1" != -- ]; do plan+=("$1"); shift; done
[ $# -gt 0 ] && shift
search=("$@")
for o in "${search[@]}"; do
  [ "$o" = --jobs ] && { echo "make-book: --jobs is the script's to give" >&2; exit 2; }
done
command -v parallel >/dev/null || { echo "make-book: GNU parallel is not installed" >&2; exit 2; }
[ -s "$book" ] || { echo "make-book: no book at $book (othello-tool book new makes one)" >&2; exit 2; }

mkdir -p "$dir"
dir=$(cd "$dir" && pwd)
logins=()
IFS=, read -r -a entries <<< "$hosts"
for h in "${entries[@]}"; do
  [[ $h == */* ]] || h=1/$h
  logins+=("$h")
done
extra=()
[ -n "$ssh" ] && extra=(--ssh "$ssh")
quoted=$(printf ' %q' "${search[@]}")

# The last round merged, and its book.
last=0
while [ -e "$dir/round-$((last + 1))/merged" ]; do last=$((last + 1)); done
[ $last -gt 0 ] && cp "$dir/round-$last/book.bin" "$book"

for ((r = last + 1; r <= rounds; r++)); do
  round=$dir/round-$r
  rm -rf "$round"
  mkdir -p "$round"
  "$tool" book plan "$book" "${plan[@]}" --out "$round/jobs.txt"
  if [ ! -s "$round/jobs.txt" ]; then
    echo "make-book: round $r: nothing left to add within the limits"
    break
  fi
  start=$(date +%s)
  parallel --will-cite "${extra[@]}" --sshlogin "$(IFS=,; echo "${logins[*]}")" -j 100% \
    --pipe -N "$piece" \
    "$(printf '%q' "$tool") book search - --jobs 1$quoted" < "$round/jobs.txt" > "$round/results.txt"
  "$tool" book merge "$book" "$round/results.txt" --out "$round/book.bin"
  cp "$round/book.bin" "$book"
  touch "$round/merged"
  echo "make-book: round $r: $(grep -c '' "$round/jobs.txt") jobs in $(( $(date +%s) - start )) s; $("$tool" book stats --book "$book" | head -n 1)"
done
