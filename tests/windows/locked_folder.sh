#!/bin/bash
# A folder holding ravelin.exe in which no file can be created, for the
# start-up test: read-only, and immutable where the file system allows it
# (root ignores the mode bits, not the immutable flag).
#   locked_folder.sh up DIR PROGRAM | down DIR
set -euo pipefail
dir=${2:?}
case "$1" in
up)
  chattr -i "$dir" 2>/dev/null || true
  rm -rf "$dir"
  mkdir -p "$dir"
  cp "${3:?}" "$dir/ravelin.exe"
  chmod 555 "$dir"
  chattr +i "$dir" 2>/dev/null || true
  ;;
down)
  chattr -i "$dir" 2>/dev/null || true
  chmod 755 "$dir" 2>/dev/null || true
  rm -rf "$dir"
  ;;
esac
