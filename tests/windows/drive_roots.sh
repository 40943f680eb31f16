#!/bin/bash
# Two drives for the start-up test, R: and S:, each a folder of DIR: Wine
# maps a drive letter to wherever the prefix's dosdevices link of that
# letter leads. R: has a folder "games" to start from.
#   drive_roots.sh up DIR PREFIX | down DIR PREFIX
set -euo pipefail
dir=$(realpath -m "${2:?}")
prefix=${3:?}
case "$1" in
up)
  rm -rf "$dir"
  mkdir -p "$dir/r/games" "$dir/s"
  for letter in r s; do
    link="$prefix/dosdevices/$letter:"
    # A letter the bed already uses for something else is not taken over.
    if [ -e "$link" ] || [ -L "$link" ]; then
      [ "$(readlink "$link")" = "$dir/$letter" ] || { echo "$link is taken" >&2; exit 1; }
    fi
    ln -sfn "$dir/$letter" "$link"
  done
  ;;
down)
  for letter in r s; do
    link="$prefix/dosdevices/$letter:"
    if [ -L "$link" ] && [ "$(readlink "$link")" = "$dir/$letter" ]; then rm -f "$link"; fi
  done
  rm -rf "$dir"
  ;;
esac
