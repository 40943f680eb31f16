#!/bin/bash
# Checks that the players' release is reproducible: the committed state
# (HEAD) is cloned twice, at two different paths, built as the i686 Release
# and packed as the release zip, one after the other (so at different times,
# and the second one with another time zone and umask); ravelin.exe,
# SkinH_EL.dll and the zip must come out byte for byte the same. The recipe
# is scripts/release.sh's (scripts/release-lib.sh). Prints their SHA-256 as
# CHANGELOG.md's entry carries them.
#   check-reproducible.sh [JOBS]   (JOBS: parallel build jobs, 2 by default)
# Uncommitted changes are not part of the check: commit first.
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
source "$root/scripts/release-lib.sh"
jobs=${1:-2}
commit=$(git -C "$root" rev-parse --verify HEAD) || {
  echo "check-reproducible: $root is not a git checkout with a commit" >&2
  exit 2
}
if [ -n "$(git -C "$root" status --porcelain --untracked-files=no)" ]; then
  echo "check-reproducible: uncommitted changes are left out; checking $commit" >&2
fi
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT

one=$work/one
two=$work/second/clone-at-a-longer-path
release_make "$one" "$commit" "$jobs" "$one/dist" >/dev/null
(umask 0077 && TZ=Asia/Shanghai release_make "$two" "$commit" "$jobs" "$two/dist" >/dev/null)

zip=dist/Ravelin-$(release_version "$one")-win32.zip
files=(build/win/app/ravelin.exe build/win/app/SkinH_EL.dll "$zip")
status=0
for file in "${files[@]}"; do
  if ! cmp "$one/$file" "$two/$file"; then
    echo "check-reproducible: $(basename "$file") differs between two builds of $commit" >&2
    status=1
  fi
done
echo "SHA-256 of the release of $commit (i686 Release build):"
echo
changelog_rows "${files[@]/#/$one/}"
exit "$status"
