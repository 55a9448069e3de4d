#!/bin/sh
# Bad arguments of gtp, nboard and match --opponent: one line on standard
# error, exit status 2, nothing on standard output. Usage: bad_arguments.sh TOOL
tool=$1
failed=0
err=$(mktemp)
trap 'rm -f "$err"' EXIT
check() {
  out=$("$tool" "$@" 2>"$err" </dev/null)
  status=$?
  lines=$(wc -l <"$err")
  if [ "$status" -ne 2 ] || [ "$lines" -ne 1 ] || [ -n "$out" ]; then
    echo "FAILED: $* -> status $status, $lines lines on stderr, stdout '$out'"
    failed=1
  fi
}
check gtp --engine deep-thought
check gtp --seed -1
check gtp --log
check gtp --log /nonexistent/dir/x.log
check gtp --log ""
check gtp extra
check nboard --engine
check nboard --seed x
check match --opponent
check match --opponent ""
check match --opponent "engine 'unclosed"
check match --opponent /nonexistent/engine
check match --opponent sh --games 0
check match --opponent sh --minutes -1
check match --opponent sh --openings 99
check match --opponent sh --jobs 0
check match --opponent sh --engine orvix
check match --opponent sh --games-file /nonexistent/dir/games.txt
check match --opponent sh --games-file ""
check match --opponent sh surplus
# End of input ends both engines with status 0.
for session in gtp nboard; do
  "$tool" "$session" </dev/null >/dev/null || { echo "FAILED: $session at end of input"; failed=1; }
done
exit $failed
