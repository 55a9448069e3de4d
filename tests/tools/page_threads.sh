#!/usr/bin/env bash
# The review page does not depend on the threads: the same page and the same
# review from one thread and from several, and the review printed with a page
# is the one printed without. Usage: page_threads.sh TOOL GAME
set -u
tool=$1 game=$2
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
failures=0
fail() { echo "FAIL: $*"; failures=$((failures + 1)); }
# A short exact phase and a shallow midgame: mistakes of both kinds, quickly.
# Without the book: the plies asserted below are the search's, whatever the shipped book holds.
review() { "$tool" analyze "$game" --exact 14 --depth 4 --book off "$@"; }
review --threads 1 --html "$work/one.html" --mistakes 1 >"$work/one.txt" || fail "one thread"
review --threads 5 --html "$work/five.html" --mistakes 1 >"$work/five.txt" || fail "five threads"
review --threads 5 >"$work/text.txt" || fail "without a page"
cmp -s "$work/one.html" "$work/five.html" || fail "the page differs on 1 and 5 threads"
cmp -s "$work/one.txt" "$work/five.txt" || fail "the review differs on 1 and 5 threads"
cmp -s "$work/text.txt" "$work/five.txt" || fail "the review differs with a page"
# Mistakes of both phases are on the page, each with every legal move's value.
grep -q 'data-mistake-ply="20"' "$work/one.html" || fail "no midgame mistake on the page"
grep -q 'data-mistake-ply="53"' "$work/one.html" || fail "no exact mistake on the page"
[ "$failures" -eq 0 ] && echo "all passed"
exit $((failures > 0))
