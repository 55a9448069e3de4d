#!/usr/bin/env bash
# Makes the fair openings of matches, data/fair-openings.txt: every opening
# of 4 plies from the start (f5 first; the other first moves are its
# images), one a position under the board's symmetries, valued by the
# analysis engine at depth 14 over the shipped weights, kept when it is
# within 2 discs of a draw. The file's first line says how it was made.
#
#   scripts/make-openings.sh [--jobs J] [--plies K] [--out FILE]
#
# --plies 6 makes the longer list of the equal-time matches between two sets
# of weights, data/fair-openings-6.txt (a few hundred openings, so that 200
# games and more do not repeat one another as 24 openings make them do).
#
# Example: the list made anew on 6 searches at a time, to compare with the
# shipped one:
#   scripts/make-openings.sh --jobs 6 --out build/fair-openings.txt
#
# J searches at a time (4), each on one thread, so the values do not depend
# on J. Needs the tool built (scripts/build.sh).
set -euo pipefail
cd "$(dirname "$0")/.."
jobs=4
out=data/fair-openings.txt
plies=4 depth=14 within=2
weights=data/orv-learned.weights
while [ $# -gt 0 ]; do
  case $1 in
    --jobs|--out|--plies)
      [ $# -ge 2 ] || { echo "make-openings: $1 needs a value" >&2; exit 2; } ;;&
    --jobs) jobs=$2; shift 2 ;;
    --plies) plies=$2; shift 2 ;;
    --out) out=$2; shift 2 ;;
    -h|--help) sed -n '2,/^[^#]/{/^#/s/^# \{0,1\}//p}' "$0"; exit 0 ;;
    *) echo "make-openings: unknown argument $1" >&2; exit 2 ;;
  esac
done
tool=build/bin/othello-tool
[ -x "$tool" ] || { echo "make-openings: no $tool (run scripts/build.sh)" >&2; exit 2; }
sum=$(sha256sum "$weights" | cut -c1-16)
lines=$("$tool" openings --plies "$plies" --depth "$depth" --within "$within" --jobs "$jobs" \
  --weights "$weights")
{
  echo "# Fair openings: the $plies-ply openings from the start (f5 first), one a position under" \
    "the board's symmetries, whose value by the analysis engine at depth $depth over" \
    "$weights (sha256 $sum...) is within $within discs; the value in discs for the side to" \
    "move. Made by scripts/make-openings.sh."
  printf '%s\n' "$lines"
} >"$out.tmp"
mv "$out.tmp" "$out"
echo "make-openings: $(grep -vc '^#' "$out") openings in $out"
