#!/bin/bash
# Cuts a release, on a clean tree whose HEAD (the commit C to release)
# carries the version V in CMakeLists.txt and says under CHANGELOG.md's
# "Unreleased" what changed for a player:
# - builds the release zip from a clean clone of C (scripts/release-lib.sh);
# - turns "Unreleased" into the entry "## V - <today, UTC>" naming C and the
#   SHA-256 of ravelin.exe, SkinH_EL.dll and the zip, under a new, empty
#   "Unreleased";
# - moves CMakeLists.txt's version on (a.b.c.d -> a.b.(c+1).0: the window
#   title shows a.b, which stays), so no later build answers to V;
# - commits both files as one commit, and leaves the zip in dist/.
# After that the entry never changes; scripts/release.sh remakes the zip.
#   cut-release.sh [JOBS]   (JOBS: parallel build jobs, 2 by default)
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
source "$root/scripts/release-lib.sh"
jobs=${1:-2}
"$root/scripts/setup.sh"
if [ -n "$(git -C "$root" status --porcelain --untracked-files=no)" ]; then
  echo "cut-release: uncommitted changes; commit them first (a release is built from HEAD)" >&2
  exit 1
fi
commit=$(git -C "$root" rev-parse --verify HEAD)
version=$(release_version "$root")
# Before the long build: the history is sound and there is something to cut.
python3 "$root/scripts/changelog.py" -C "$root" check "$version"
python3 "$root/scripts/changelog.py" -C "$root" can-cut "$version"
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT

clone=$work/ravelin
zip=$(release_make "$clone" "$commit" "$jobs" "$work/dist")
guide_library_check "$clone" "$clone/build/win/app/SkinH_EL.dll"
changelog_rows "$clone/build/win/app/ravelin.exe" "$clone/build/win/app/SkinH_EL.dll" "$zip" >"$work/rows"
next=$(python3 "$root/scripts/changelog.py" -C "$root" cut "$version" "$(date -u +%F)" "$commit" "$work/rows")
git -C "$root" commit --quiet -m "Release $version, built from ${commit:0:12}; the version moves on to $next" \
  -- CHANGELOG.md CMakeLists.txt
mkdir -p "$root/dist"
mv "$zip" "$root/dist/"
cat <<MSG
cut-release: $version released from $commit; the version is now $next.
Hand out $root/dist/$(basename "$zip") ($(stat -c %s "$root/dist/$(basename "$zip")") bytes):
$(cat "$work/rows")
Push the new commit $(git -C "$root" rev-parse --short HEAD); scripts/release.sh makes the same zip again.
MSG
