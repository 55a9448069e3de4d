#!/usr/bin/env bash
# The bench signature of `othello-tool bench --no-reference` must be the
# pinned one, and the command must succeed.
set -u
tool="$1" want="$2"
out="$("$tool" bench --no-reference)"; status=$?
printf '%s\n' "$out"
[ "$status" -eq 0 ] || { echo "FAIL: bench exited $status"; exit 1; }
last="$(printf '%s\n' "$out" | tail -n 1)"
[ "$last" = "bench signature $want" ] || { echo "FAIL: got '$last', want 'bench signature $want'"; exit 1; }
