#!/bin/bash
# Folders holding ravelin.exe beside a symbolic link named SkinH_EL.dll, for
# the start-up test; made here, outside Wine, because Wine 8's
# CreateSymbolicLinkW does nothing.
#   linked_folders.sh up DIR PROGRAM LIBRARY | down DIR
# DIR/elsewhere holds a copy of the library and a folder; DIR/to-file has the
# name lead to that copy, DIR/to-folder to that folder.
set -euo pipefail
dir=${2:?}
case "$1" in
up)
  rm -rf "$dir"
  mkdir -p "$dir/elsewhere/folder" "$dir/to-file" "$dir/to-folder"
  cp "${4:?}" "$dir/elsewhere/SkinH_EL.dll"
  for folder in to-file to-folder; do cp "${3:?}" "$dir/$folder/ravelin.exe"; done
  ln -s ../elsewhere/SkinH_EL.dll "$dir/to-file/SkinH_EL.dll"
  ln -s ../elsewhere/folder "$dir/to-folder/SkinH_EL.dll"
  ;;
down)
  rm -rf "$dir"
  ;;
esac
