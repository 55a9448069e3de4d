#!/usr/bin/env bash
# Stands in for ssh in the tests: runs the command on this machine whatever
# the host, so that a run over "remote" hosts needs no ssh server.
while [ $# -gt 0 ]; do
  case $1 in
    -l | -o | -p | -i | -S | -F) shift 2 ;;
    -*) shift ;;
    *) break ;;
  esac
done
shift  # the host
[ "${1:-}" = -- ] && shift
# sshd gives the remote command the user's login shell in SHELL, and GNU
# parallel's remote worker runs the job with it: a caller without SHELL
# (a CI job, env -i) would otherwise get every job's output empty.
SHELL=$(getent passwd "$(id -un)" | cut -d: -f7)
export SHELL=${SHELL:-/bin/sh}
exec bash -c "$*"
