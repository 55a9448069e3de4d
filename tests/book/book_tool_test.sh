#!/usr/bin/env bash
# othello-tool book from the outside, with shallow searches: a new book, three
# rounds of expansion on two jobs, its stats and the start's moves; one round
# made of plan, search (the jobs cut in two, as for two hosts) and merge is
# the book one round of expand writes, byte for byte; learning from a game
# and revaluing; a broken book file is refused with one line naming it (exit
# status 2).
set -u
tool="$1"
work="$2"
rm -rf "$work"
mkdir -p "$work"
cd "$work" || exit 1
failures=0
fail() { echo "FAIL: $*"; failures=$((failures + 1)); }
run() {  # run ARGS...: the tool's standard output, a failure unless status 0
  local out status
  out="$("$tool" "$@" 2>err)"; status=$?
  [ "$status" -eq 0 ] || fail "$* exited $status: $(cat err)"
  printf '%s\n' "$out"
}
search=(--depth 2 --exact 4)

[ "$(run book new --out start.book "${search[@]}")" = "start.book: 1 position" ] ||
  fail "book new"

out="$(run book expand start.book --out grown.book --rounds 3 --positions 5 "${search[@]}" \
  --jobs 2)"
[ "$(printf '%s\n' "$out" | grep -c '^round [123]: [0-9]* new positions, ')" -eq 3 ] ||
  fail "expand: three rounds, got '$out'"
positions="$(printf '%s\n' "$out" | tail -1 | sed -n 's/.*; \([0-9]*\) positions$/\1/p')"
[ -n "$positions" ] && [ "$positions" -gt 3 ] || fail "expand: positions '$positions'"

stats="$(run book stats --book grown.book)"
[ "$(printf '%s\n' "$stats" | head -1)" = "positions $positions" ] || fail "stats: '$stats'"
printf '%s\n' "$stats" | grep -q '^valued with orv-learned.weights fnv1a [0-9a-f]\{16\}$' ||
  fail "stats: the weights, got '$stats'"
printf '%s\n' "$stats" | grep -q '^ply 0 1$' || fail "stats: the start, got '$stats'"

start='---------------------------OX------XO--------------------------- X'
show="$(run book show --book grown.book "$start")"
# The four first moves lead to one position: each is in the book, with its line.
[ "$(printf '%s\n' "$show" | grep -cE '^(C4|D3|E6|F5) [-+]?[0-9.]+ book depth 2  (C4|D3|E6|F5) ')" \
  -eq 4 ] || fail "show: '$show'"

# One more round, by expand and by its pieces.
limits=(--positions 5)
run book expand grown.book --out expanded.book --rounds 1 "${limits[@]}" "${search[@]}" \
  --jobs 2 >/dev/null
run book plan grown.book --out jobs.txt "${limits[@]}" >/dev/null
jobs=$(grep -c '' jobs.txt)
[ "$jobs" -ge 3 ] || fail "plan: $jobs jobs"
grep -q '^leaf ' jobs.txt || fail "plan: no stale leaf among '$(cat jobs.txt)'"
head -n 2 jobs.txt >jobs-1.txt
tail -n +3 jobs.txt >jobs-2.txt
run book search jobs-1.txt --out results-1.txt "${search[@]}" --jobs 1 >/dev/null
run book search jobs-2.txt --out results-2.txt "${search[@]}" --jobs 2 >/dev/null
[ "$(run book merge grown.book results-2.txt results-1.txt --out merged.book)" = \
  "merged.book: $jobs results merged, $(run book stats --book expanded.book | head -1 |
    cut -d' ' -f2) positions" ] || fail "merge: its line"
cmp -s expanded.book merged.book || fail "plan, search and merge differ from expand"

# Learning from a game: a transcript that follows the book and leaves it
# adds the position it comes to and counts the game; revalue with other
# searches keeps the positions and their games, valued anew at the new depth.
printf 'f5d6c3d3c4f4f6f3e6e7\n' >game.txt
before=$(run book stats --book grown.book | head -1 | cut -d' ' -f2)
learned="$(run book learn grown.book game.txt --out learned.book "${search[@]}" --jobs 2)"
after=$(run book stats --book learned.book | head -1 | cut -d' ' -f2)
[ "$after" -gt "$before" ] || fail "learn: $before positions before, $after after ('$learned')"
run book stats --book learned.book | grep -q "reached by learned games [1-9]" ||
  fail "learn: no position counts the game"
run book revalue learned.book --out revalued.book --depth 3 --exact 4 --jobs 2 >/dev/null
stats="$(run book stats --book revalued.book)"
[ "$(printf '%s\n' "$stats" | head -1)" = "positions $after" ] || fail "revalue: '$stats'"
printf '%s\n' "$stats" | grep -q "^depth 2 " && fail "revalue: depth-2 values left: '$stats'"
[ "$(run book stats --book learned.book | sed -n 3p)" = "$(printf '%s\n' "$stats" | sed -n 3p)" ] ||
  fail "revalue: the games or the leaves changed: '$stats'"

# A broken file: one line naming it, status 2.
head -c 100 grown.book >broken.book
msg="$("$tool" book stats --book broken.book 2>&1 >/dev/null)"; status=$?
[ "$status" -eq 2 ] || fail "a broken book exited $status"
[ "$msg" = "othello-tool: book: broken.book: book file cut short" ] || fail "a broken book: '$msg'"
msg="$("$tool" book expand broken.book "${search[@]}" 2>&1 >/dev/null)"; status=$?
[ "$status" -eq 2 ] && [ "$msg" = "othello-tool: book: broken.book: book file cut short" ] ||
  fail "expand of a broken book: $status '$msg'"

[ "$failures" -eq 0 ] || { echo "$failures failures"; exit 1; }
echo "book tool: all passed"
