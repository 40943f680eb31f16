#!/bin/bash
# Makes the release players download: dist/Ravelin-<version>-win32.zip, built
# from a clean clone of HEAD as the i686 Release (the recipe of
# scripts/release-lib.sh, which check-reproducible.sh builds twice and
# compares). The zip holds ravelin.exe, the players' guide as one HTML file,
# LICENSE.txt and SHA256SUMS. Refuses a tree with uncommitted changes, and
# fails when CHANGELOG.md's entry for the version does not carry this
# release's SHA-256 (it prints the lines to paste).
#   release.sh [JOBS]   (JOBS: parallel build jobs, 2 by default)
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
source "$root/scripts/release-lib.sh"
jobs=${1:-2}
if [ -n "$(git -C "$root" status --porcelain --untracked-files=no)" ]; then
  echo "release: uncommitted changes; commit them first (a release is built from HEAD)" >&2
  exit 1
fi
commit=$(git -C "$root" rev-parse --verify HEAD)
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT

clone=$work/ravelin
zip=$(release_make "$clone" "$commit" "$jobs" "$root/dist")
version=$(release_version "$clone")
echo "release: $zip from $commit, $(stat -c %s "$zip") bytes, SHA-256 $(sha256sum "$zip" | cut -d' ' -f1)"
"$clone/scripts/check-changelog.sh" "$clone/build/win/app/ravelin.exe" \
  "$clone/build/win/app/SkinH_EL.dll" "$version" "$zip"
