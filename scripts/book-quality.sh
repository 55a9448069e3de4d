#!/usr/bin/env bash
# How good the book's values are: N positions of the book at plies LO..HI
# (evenly spread over `book list`), each searched deeper (depth DEEP with
# ProbCut, on one thread, the book off) and to depth 10 as the review does;
# prints the mean absolute error in discs against the deep value of the
# book's value (after negamax), of the position's own depth-18 search and of
# the depth-10 search.
#
#   scripts/book-quality.sh [--book FILE] [--count N] [--plies LO:HI] [--deep D] [--jobs J]
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
tool=$root/build/bin/othello-tool
book=$root/data/orv-book.bin
count=100
plies=20:30
deep=24
jobs=$(nproc)
while [ $# -gt 0 ]; do
  case $1 in
    --book) book=$2; shift 2 ;;
    --count) count=$2; shift 2 ;;
    --plies) plies=$2; shift 2 ;;
    --deep) deep=$2; shift 2 ;;
    --jobs) jobs=$2; shift 2 ;;
    *) echo "book-quality: unknown argument $1" >&2; exit 2 ;;
  esac
done
command -v parallel >/dev/null || { echo "book-quality: GNU parallel is not installed" >&2; exit 2; }
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
"$tool" book list --book "$book" --plies "$plies" > "$work/all.txt"
total=$(grep -c '' "$work/all.txt")
[ "$total" -ge "$count" ] || { echo "book-quality: only $total positions at plies $plies" >&2; exit 2; }
awk -v n="$count" -v t="$total" 'NR == int((k * t) / n) + 1 { print; k++ }' "$work/all.txt" > "$work/some.txt"
value() { "$tool" think "$1 $2" --book off --probcut --threads 1 --depth "$3" | tail -n 1 | awk '{ print $4 }'; }
export -f value
export tool
# Each line: position, side, book value, own search value, depth-10 value, deep value.
parallel --will-cite -j "$jobs" --colsep ' ' -k \
  'echo {1} {2} {3} {4} $(value {1} {2} 10) $(value {1} {2} '"$deep"')' :::: "$work/some.txt" > "$work/values.txt"
awk -v deep="$deep" '{ b += ($3 > $6 ? $3 - $6 : $6 - $3); s += ($4 > $6 ? $4 - $6 : $6 - $4);
       d += ($5 > $6 ? $5 - $6 : $6 - $5); n++ }
     END { printf "%d positions, against depth %d: book %.2f, its own depth-18 search %.2f, depth 10 %.2f discs\n",
           n, deep, b / n, s / n, d / n }' "$work/values.txt"
