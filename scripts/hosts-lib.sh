# Runs the chunks of one run over hosts with GNU parallel; sourced by the
# scripts that make a run in chunks (datagen-hosts.sh, relabel-hosts.sh).
# DIR/chunk-K.txt is chunk K, written whole once its job has ended well, so a
# run stopped midway goes on with the missing chunks; DIR/run holds the run's
# options, and DIR refuses another run's. The caller sets prog (its name for
# messages).

# hosts_stamp DIR TEXT: claims DIR for the run TEXT, or stops if it holds
# another run.
hosts_stamp() {
  if [ -s "$1/run" ] && [ "$(cat "$1/run")" != "$2" ]; then
    echo "$prog: $1 holds another run ($(cat "$1/run")); give another --dir" >&2
    exit 2
  fi
  echo "$2" > "$1/run"
}

# A chunk's lines arrive in DIR/incoming/K.txt; the job log says which jobs
# ended well, and only those become chunks. A run stopped midway leaves the
# finished jobs' files to be taken here next time.
hosts_harvest() {
  local dir=$1 incoming=$1/incoming k
  if [ -s "$dir/joblog" ]; then
    # The job log's columns: Seq Host Starttime JobRuntime Send Receive
    # Exitval Signal Command; the command ends with the chunk's number.
    for k in $(awk -F'\t' 'NR > 1 && $7 == 0 { n = split($9, w, " "); print w[n] }' "$dir/joblog"); do
      [ -e "$incoming/$k.txt" ] && [ ! -e "$dir/chunk-$k.txt" ] && mv "$incoming/$k.txt" "$dir/chunk-$k.txt"
    done
    rm -f "$dir/joblog"
  fi
  rm -rf "$incoming"
}

# hosts_make DIR CHUNKS HOSTS SSH COMMAND: makes the missing chunks of
# 0..CHUNKS-1, chunk K by COMMAND followed by K, its standard output the
# chunk. HOSTS is GNU parallel's --sshlogin list (':' this machine, 'K/host'
# K chunks at a time on that host, 1 when not given); SSH, when not empty,
# replaces ssh.
hosts_make() {
  local dir=$1 chunks=$2 hosts=$3 ssh=$4 command=$5 k h status=0
  hosts_harvest "$dir"
  local missing=()
  for ((k = 0; k < chunks; k++)); do
    [ -e "$dir/chunk-$k.txt" ] || missing+=("$k")
  done
  [ ${#missing[@]} -gt 0 ] || return 0
  local logins=() entries=()
  IFS=, read -r -a entries <<< "$hosts"
  for h in "${entries[@]}"; do
    [[ $h == */* ]] || h=1/$h
    logins+=("$h")
  done
  local extra=()
  [ -n "$ssh" ] && extra=(--ssh "$ssh")
  [ -t 2 ] && extra+=(--bar)
  echo "$prog: ${#missing[@]} of $chunks chunks to make on $hosts"
  parallel --will-cite "${extra[@]}" --sshlogin "$(IFS=,; echo "${logins[*]}")" -j 100% \
    --joblog "$dir/joblog" --results "$dir/incoming/{}.txt" "$command {}" ::: "${missing[@]}" ||
    status=$?
  hosts_harvest "$dir"
  if [ $status -ne 0 ]; then
    echo "$prog: $status chunks failed; run again to make them" >&2
    exit 1
  fi
}

# hosts_merge TOOL DIR CHUNKS OUT [DATAMERGE-OPTIONS...]: the chunks in order,
# merged into OUT.
hosts_merge() {
  local tool=$1 dir=$2 chunks=$3 out=$4 k
  shift 4
  local parts=()
  for ((k = 0; k < chunks; k++)); do parts+=(--data "$dir/chunk-$k.txt"); done
  "$tool" datamerge "${parts[@]}" "$@" --out "$out"
  echo "$prog: $(grep -c "" "$out") lines in $out"
}
