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
exec bash -c "$*"
