#!/bin/sh
# A hostile GTP opponent for the match runner's fault suite. Its fault ($1):
#   flood-lines  - answers genmove with "= " and 512 MiB in 64 KiB lines
#   flood-line   - answers genmove with "= " and 512 MiB in one line
#   wrapper PIDFILE - a wrapper: starts this script again as "hang PIDFILE"
#                  and waits for it, as a shell wrapper around an engine does
#   hang PIDFILE - writes its process number to PIDFILE, never answers a genmove
fault=$1
flood=536870912
if [ "$fault" = wrapper ]; then
  sh "$0" hang "$2"
  exit $?
fi
[ "$fault" = hang ] && echo $$ >"$2"
while read -r command rest; do
  case $command in
    name) printf '= hostile\n\n' ;;
    genmove)
      case $fault in
        flood-lines)
          printf '= '
          line=$(head -c 65535 /dev/zero | tr '\0' A)
          yes "$line" | head -c $flood ;;
        flood-line)
          printf '= '
          head -c $flood /dev/zero | tr '\0' A ;;
        hang) exec sleep 600 ;;
      esac ;;
    quit) printf '=\n\n'; exit 0 ;;
    *) printf '=\n\n' ;;
  esac
done
