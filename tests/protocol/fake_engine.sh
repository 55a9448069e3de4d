#!/bin/sh
# A broken GTP engine for the match runner's tests. Its fault ($1):
#   dies    - ends at its first genmove
#   illegal - answers every genmove with A1
#   hangs   - never answers a genmove
fault=$1
moves=0
while read -r command rest; do
  case $command in
    name) printf '= fake\n\n' ;;
    genmove)
      moves=$((moves + 1))
      case $fault in
        dies) exit 3 ;;
        illegal) printf '= A1\n\n' ;;
        hangs) exec sleep 600 ;;
      esac ;;
    quit) printf '=\n\n'; exit 0 ;;
    *) printf '=\n\n' ;;
  esac
done
