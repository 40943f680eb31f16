#!/bin/bash
# Makes the newest release again, byte for byte as it was handed out:
# dist/Ravelin-<version>-win32.zip, from a clean clone of the commit that
# CHANGELOG.md's newest released entry names, built and packed by that
# commit's own recipe (scripts/release-lib.sh). The SHA-256 of the zip, of
# ravelin.exe and of SkinH_EL.dll must be the entry's; otherwise, or when the
# build fails (its output is shown), no zip is left in dist/. A new release
# is cut by scripts/cut-release.sh.
#   release.sh [--check] [JOBS]   JOBS: parallel build jobs, 2 by default;
#   --check: only compare; adds no zip to dist/ and removes none (CI;
#   passes when nothing is released yet)
# Runs scripts/setup.sh first: the build needs Debian 12's mingw-w64, cmake,
# ninja, pandoc and python3 (the same versions give the same bytes).
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
source "$root/scripts/release-lib.sh"
check=0
if [ "${1:-}" = --check ]; then
  check=1
  shift
fi
jobs=${1:-2}
"$root/scripts/setup.sh"

newest=$(python3 "$root/scripts/changelog.py" -C "$root" newest)
if [ -z "$newest" ]; then
  if [ "$check" -eq 1 ]; then
    echo "release: nothing released yet, nothing to rebuild"
    exit 0
  fi
  echo "release: CHANGELOG.md has no released version yet (scripts/cut-release.sh cuts one)" >&2
  exit 1
fi
read -r version commit <<<"$newest"
# An older copy of this zip goes first: dist/ holds it only once it matches.
# A check compares only: the zip that cut-release.sh has just left in dist/
# stays.
if [ "$check" -eq 0 ]; then
  rm -f "$root/dist/Ravelin-$version-win32.zip"
fi
expected=$(python3 "$root/scripts/changelog.py" -C "$root" rows "$version")
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT

# Made in the work folder, moved to dist/ only once it matches the entry.
clone=$work/ravelin
zip=$(release_make "$clone" "$commit" "$jobs" "$work/dist")
found=$(changelog_rows "$clone/build/win/app/ravelin.exe" "$clone/build/win/app/SkinH_EL.dll" "$zip")
if [ "$found" != "$expected" ]; then
  cat >&2 <<MSG
release: the build of $commit does not give the SHA-256 that CHANGELOG.md's
entry for $version carries. The entry:
$expected
This build:
$found
(The same Debian 12 packages as the release's give the same bytes.)
MSG
  exit 1
fi
if [ "$check" -eq 1 ]; then
  echo "release: $version, rebuilt from $commit, has its entry's SHA-256:"
  echo "$found"
  exit 0
fi
mkdir -p "$root/dist"
mv "$zip" "$root/dist/"
zip=$root/dist/$(basename "$zip")
echo "release: $zip ($version, from $commit), $(stat -c %s "$zip") bytes, the SHA-256 of its entry:"
echo "$found"
