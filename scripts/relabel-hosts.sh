#!/usr/bin/env bash
# Relabels one data file over several machines: its positions are cut into
# chunks of S (othello-tool relabel --chunk K --chunk-size S), GNU parallel
# hands them to the hosts over ssh, each chunk comes back as its own file,
# and the chunks are merged in order into one data file, the same bytes as
# one relabel of the whole file on one machine.
#
#   scripts/relabel-hosts.sh --hosts LIST --dir DIR --data FILE --chunk-size S
#                            [--tool PATH] [--ssh CMD] [--out FILE] -- RELABEL-OPTIONS...
#
# LIST is GNU parallel's --sshlogin list: host names separated by commas,
# ':' the local machine (no ssh), 'K/host' K chunks at a time on that host
# (1 when not given; each chunk uses every core of its host unless the
# options give --jobs). Every host needs othello-tool at PATH (by default
# this checkout's build/bin/othello-tool), FILE and the weights files the
# options name, all at the same absolute paths; nothing is copied, and a
# chunk's lines come back over ssh.
#
# DIR holds the chunks (DIR/chunk-K.txt, each written whole once its run has
# ended well) and the run's options (DIR/run): a stopped run resumes with the
# missing chunks, and DIR refuses another run's options. The merged file is
# FILE (default DIR/all.txt). --ssh CMD replaces ssh (parallel's --ssh).
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)

hosts=
dir=
data=
size=
tool=$root/build/bin/othello-tool
ssh=
out=
while [ $# -gt 0 ]; do
  case $1 in
    --hosts|--dir|--data|--chunk-size|--tool|--ssh|--out)
      [ $# -ge 2 ] || { echo "relabel-hosts: $1 needs a value" >&2; exit 2; } ;;&
    --hosts) hosts=$2; shift 2 ;;
    --dir) dir=$2; shift 2 ;;
    --data) data=$2; shift 2 ;;
    --chunk-size) size=$2; shift 2 ;;
    --tool) tool=$2; shift 2 ;;
    --ssh) ssh=$2; shift 2 ;;
    --out) out=$2; shift 2 ;;
    --) shift; break ;;
    -h|--help) sed -n '2,/^[^#]/{/^#/s/^# \{0,1\}//p}' "$0"; exit 0 ;;
    *) echo "relabel-hosts: unknown argument $1 (relabel's options come after --)" >&2; exit 2 ;;
  esac
done
for v in hosts dir data size; do
  [ -n "${!v}" ] || { echo "relabel-hosts: --${v/size/chunk-size} is needed" >&2; exit 2; }
done
[[ $size =~ ^[1-9][0-9]*$ ]] || { echo "relabel-hosts: --chunk-size: a number from 1" >&2; exit 2; }
for o in "$@"; do
  case $o in
    --data|--out|--chunk|--chunk-size)
      echo "relabel-hosts: $o is the script's to give" >&2; exit 2 ;;
  esac
done
command -v parallel >/dev/null || { echo "relabel-hosts: GNU parallel is not installed" >&2; exit 2; }
[ -s "$data" ] || { echo "relabel-hosts: no data at $data" >&2; exit 2; }
given=$data
data=$(cd "$(dirname "$data")" && pwd)/$(basename "$data")

# The chunks are counted in positions; a file of game lines is read whole,
# so its positions are what the tool counts.
positions=$("$tool" datastats --data "$data" | awk '$1 == "all" { print $2 }')
[[ $positions =~ ^[0-9]+$ ]] && [ "$positions" -gt 0 ] ||
  { echo "relabel-hosts: $data holds no positions" >&2; exit 2; }
chunks=$(((positions + size - 1) / size))

mkdir -p "$dir"
dir=$(cd "$dir" && pwd)
: "${out:=$dir/all.txt}"
prog=relabel-hosts
. "$root/scripts/hosts-lib.sh"
hosts_stamp "$dir" "data $given positions $positions chunk-size $size options $*"
hosts_make "$dir" "$chunks" "$hosts" "$ssh" \
  "$(printf '%q' "$tool") relabel$(printf ' %q' "$@") --data $(printf '%q' "$data") --chunk-size $size --chunk"
hosts_merge "$tool" "$dir" "$chunks" "$out"
