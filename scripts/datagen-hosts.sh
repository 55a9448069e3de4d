#!/usr/bin/env bash
# Makes one datagen run over several machines: the run's games are cut into
# chunks (othello-tool datagen --chunk K --chunks N), GNU parallel hands them
# to the hosts over ssh, each chunk comes back as its own file, and the
# chunks are merged in order into one data file, the same bytes as one
# machine making the whole run.
#
#   scripts/datagen-hosts.sh --hosts LIST --dir DIR --games G --chunks N
#                            [--tool PATH] [--ssh CMD] [--out FILE] [--unique] -- DATAGEN-OPTIONS...
#
# LIST is GNU parallel's --sshlogin list: host names separated by commas,
# ':' the local machine (no ssh), 'K/host' K chunks at a time on that host
# (1 when not given; each chunk uses every core of its host unless the
# options give --jobs). Every host needs othello-tool at PATH (by default
# this checkout's build/bin/othello-tool, the same absolute path) and the
# weights files the options name at the same paths; nothing else is copied
# and the hosts share no files: a chunk's lines come back over ssh.
#
# DIR holds the chunks (DIR/chunk-K.txt, each written whole once its run
# has ended well) and the run's options (DIR/run): a stopped run resumes
# with the missing chunks, and DIR refuses another run's options. The merged
# file is FILE (default DIR/all.txt); --unique keeps only the first of
# positions that are images of one another under the board's symmetries
# (datamerge --unique), across the chunks. --ssh CMD replaces ssh (parallel's --ssh).
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)

hosts=
dir=
games=
chunks=
tool=$root/build/bin/othello-tool
ssh=
out=
unique=()
while [ $# -gt 0 ]; do
  case $1 in
    --hosts|--dir|--games|--chunks|--tool|--ssh|--out)
      [ $# -ge 2 ] || { echo "datagen-hosts: $1 needs a value" >&2; exit 2; } ;;&
    --hosts) hosts=$2; shift 2 ;;
    --dir) dir=$2; shift 2 ;;
    --games) games=$2; shift 2 ;;
    --chunks) chunks=$2; shift 2 ;;
    --tool) tool=$2; shift 2 ;;
    --ssh) ssh=$2; shift 2 ;;
    --out) out=$2; shift 2 ;;
    --unique) unique=(--unique); shift ;;
    --) shift; break ;;
    -h|--help) sed -n '2,/^[^#]/{/^#/s/^# \{0,1\}//p}' "$0"; exit 0 ;;
    *) echo "datagen-hosts: unknown argument $1 (datagen's options come after --)" >&2; exit 2 ;;
  esac
done
for v in hosts dir games chunks; do
  [ -n "${!v}" ] || { echo "datagen-hosts: --$v is needed" >&2; exit 2; }
done
for v in games chunks; do
  [[ ${!v} =~ ^[1-9][0-9]*$ ]] || { echo "datagen-hosts: --$v: a number from 1" >&2; exit 2; }
done
for o in "$@"; do
  case $o in
    --out|--chunk|--chunks|--games|--first-game)
      echo "datagen-hosts: $o is the script's to give" >&2; exit 2 ;;
  esac
done
command -v parallel >/dev/null || { echo "datagen-hosts: GNU parallel is not installed" >&2; exit 2; }

mkdir -p "$dir"
dir=$(cd "$dir" && pwd)
: "${out:=$dir/all.txt}"
prog=datagen-hosts
. "$root/scripts/hosts-lib.sh"
hosts_stamp "$dir" "games $games chunks $chunks options $*"
hosts_make "$dir" "$chunks" "$hosts" "$ssh" \
  "$(printf '%q' "$tool") datagen$(printf ' %q' "$@") --games $games --chunks $chunks --chunk"
hosts_merge "$tool" "$dir" "$chunks" "$out" "${unique[@]}"
