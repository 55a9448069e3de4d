# What scripts/fuzz.sh and scripts/fuzz-smoke.sh share (sourced, from the
# repository's root): the fuzz build and its targets.

fuzz_build=build-fuzz
fuzz_corpus=tests/fuzz/corpus

# Every target, by the name of its corpus directory.
fuzz_all_targets() {
  local dir
  for dir in "$fuzz_corpus"/*/; do basename "$dir"; done
}

# Configures build-fuzz (clang, ORV_FUZZ, no tests) and builds the targets on
# `$1` cores.
fuzz_build_targets() {
  CC=clang CXX=clang++ cmake -S . -B "$fuzz_build" -DCMAKE_BUILD_TYPE=RelWithDebInfo \
    -DORV_FUZZ=ON -DBUILD_TESTING=OFF >/dev/null
  cmake --build "$fuzz_build" -j "$1" --target fuzz >/dev/null
}

# The last status line of a libFuzzer log: executions, edges ("cov:"), and
# the in-memory corpus.
fuzz_stats() {
  grep -aE '^#[0-9]+' "$1" | tail -1 || true
}

# Prints a crash, leak or time-out input kept in `$1` (libFuzzer's
# artifacts: crash-*, leak-*, timeout-*, oom-*), and its path.
fuzz_show_artifacts() {
  local found=1 f
  for f in "$1"/crash-* "$1"/leak-* "$1"/timeout-* "$1"/oom-* "$1"/slow-unit-*; do
    [ -e "$f" ] || continue
    found=0
    echo "fuzz: input kept in $f:"
    od -A d -c "$f" | head -40
  done
  return $found
}
