#!/usr/bin/env bash
# Sets up, builds and starts ORVEX in the current directory (the round's files
# are written there).
set -euo pipefail
here=$(pwd)
root="$(cd "$(dirname "$0")/.." && pwd)"
"$root/scripts/setup.sh"
"$root/scripts/build.sh" build >/dev/null
cd "$here"
exec "$root/build/bin/orvex"
