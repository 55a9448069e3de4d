#!/usr/bin/env bash
# The review page in a real browser. Installs playwright-core (npm ci, into
# the build tree) when it is missing, reviews the shipped sample game to a
# page (with an opening book made for it) and runs review_test.mjs on it with
# the system's Chromium.
#   review_test.sh TOOL WORK_DIR
# ORV_UPDATE_EXPECTED=1 also copies the screenshot to docs/review.png.
set -euo pipefail
tool="$1"
work="$2"
here="$(cd "$(dirname "$0")" && pwd)"
browser="${ORV_CHROMIUM:-$(command -v chromium || command -v chromium-browser || true)}"
if [ -z "$browser" ]; then
  echo "review test: no chromium on PATH (scripts/setup.sh installs it); skipped"
  exit 77
fi
mkdir -p "$work"
cp "$here/package.json" "$here/package-lock.json" "$here/review_test.mjs" "$work/"
if ! cmp -s "$here/package-lock.json" "$work/node_modules/.package-lock.json.installed" 2>/dev/null; then
  (cd "$work" && npm ci --no-audit --no-fund --loglevel=error)
  cp "$here/package-lock.json" "$work/node_modules/.package-lock.json.installed"
fi
# A book of our own for the game (the shipped one may change): the start and
# the positions where the game left it, four times over, each searched to
# depth 2, so that its first four plies are book moves.
book="$work/known_game_book.bin"
"$tool" book new --out "$book" --depth 2 --jobs 1 >/dev/null
for _ in 1 2 3 4; do
  "$tool" book learn "$book" "$here/known_game.txt" --depth 2 --jobs 1 >/dev/null 2>&1
done
"$tool" analyze "$here/known_game.txt" --book "$book" --html "$work/known_game.html" --transcript \
  >"$work/known_game_review.txt"
node "$work/review_test.mjs" "$browser" "$work/known_game.html" "$work/known_game_review.txt" \
  "$work/review.png"
if [ -n "${ORV_UPDATE_EXPECTED:-}" ]; then
  mkdir -p "$here/../../docs"
  cp "$work/review.png" "$here/../../docs/review.png"
fi
