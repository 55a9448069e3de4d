#!/bin/sh
# Runs `othello-tool SESSION --seed 1` on the lines of INPUT and compares its
# answers line by line with EXPECTED; the times of NBoard's "===" lines vary
# and read as T. Usage: run_session.sh TOOL SESSION INPUT EXPECTED
set -eu
tool=$1 session=$2 input=$3 expected=$4
out=$(mktemp)
trap 'rm -f "$out"' EXIT
"$tool" "$session" --seed 1 < "$input" > "$out"
sed -i 's|^\(=== [a-h][1-8]/[-0-9.]*\)/[0-9.]*$|\1/T|' "$out"
diff -u "$expected" "$out"
