#!/usr/bin/env bash
# Sets up, checks the layout of the sources, builds and runs every test: the
# optimised build first, then the same tests under AddressSanitizer and
# UndefinedBehaviorSanitizer, then the parallel tests (label parallel) under
# ThreadSanitizer, then (when clang is installed) a clang build at
# the baseline instruction-set level, which uses the portable forms of the
# board's vector code, with the tests that need no window, and the fuzz
# targets, each for a few seconds over its corpus (scripts/fuzz-smoke.sh).
set -euo pipefail
cd "$(dirname "$0")/.."
scripts/setup.sh
jobs=$(nproc)

scripts/format.sh --check

scripts/build.sh build
(cd build && ctest --output-on-failure -j "$jobs")

cmake -S . -B build-asan -DCMAKE_BUILD_TYPE=RelWithDebInfo -DORV_SANITIZE=ON >/dev/null
cmake --build build-asan -j "$jobs"
(cd build-asan && ORV_SANITIZED=1 ctest --output-on-failure -j "$jobs" -LE no-sanitize)

# Only the targets of the parallel tests; any report of a data race fails them.
cmake -S . -B build-tsan -DCMAKE_BUILD_TYPE=RelWithDebInfo -DORV_TSAN=ON >/dev/null
cmake --build build-tsan -j "$jobs" --target analysis_parallel_tests analysis_engine_parallel_tests \
  book_parallel_tests othello-tool
(cd build-tsan && ORV_SANITIZED=1 TSAN_OPTIONS=halt_on_error=1 \
  ctest --output-on-failure -j "$jobs" -L parallel)

if command -v clang++ >/dev/null; then
  CC=clang CXX=clang++ cmake -S . -B build-clang -DCMAKE_BUILD_TYPE=Release \
    -DORV_ISA_LEVEL=x86-64 >/dev/null
  cmake --build build-clang -j "$jobs"
  (cd build-clang && ctest --output-on-failure -j "$jobs" -LE no-sanitize)
else
  echo "test: clang++ not installed, the clang build is skipped"
fi

# The fuzz targets (clang's libFuzzer), each briefly over its corpus.
if command -v clang++ >/dev/null; then
  scripts/fuzz-smoke.sh --jobs "$jobs"
else
  echo "test: clang++ not installed, the fuzz targets are skipped"
fi
