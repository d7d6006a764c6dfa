#!/usr/bin/env bash
# leftovers.sh snapshot FILE | check FILE: what exists under /tmp (and TMPDIR)
# and in the user's home (its top level, ~/.config, ~/.local/share, ~/.cache);
# `check` lists what has appeared since the snapshot and fails when anything has.
set -uo pipefail
listing() {
  local dirs=(/tmp "${TMPDIR:-/tmp}" "$HOME" "$HOME/.config" "$HOME/.local" "$HOME/.local/share" "$HOME/.cache")
  for dir in "${dirs[@]}"; do
    [[ -d $dir ]] && find "$dir" -mindepth 1 -maxdepth 1 -print
  done | sort -u
}
# /tmp/.X11-unix is the X servers' shared socket folder, which they keep.
case $1 in
  snapshot) listing >"$2" ;;
  check)
    left=$(comm -13 "$2" <(listing) | grep -vx '/tmp/.X11-unix')
    if [[ -n $left ]]; then
      echo "left behind by the run:"
      sed 's/^/  /' <<<"$left"
      exit 1
    fi
    echo "nothing left behind under /tmp or the home" ;;
  *) echo "usage: $0 snapshot|check FILE" >&2; exit 2 ;;
esac
