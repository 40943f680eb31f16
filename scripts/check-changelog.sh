#!/bin/bash
# Checks CHANGELOG.md's entry for VERSION against a build: the SHA-256 of
# ravelin.exe, SkinH_EL.dll and the release zip made from them (made here when
# ZIP is not given). On a difference it prints the entry's lines as they must
# read, ready to paste, and fails; so a change that alters the exe cannot land
# with stale hashes. A host test of the i686 build (release_hashes).
#   check-changelog.sh EXE DLL VERSION [ZIP]
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
source "$root/scripts/release-lib.sh"
usage='usage: check-changelog.sh EXE DLL VERSION [ZIP]'
exe=${1:?$usage}
dll=${2:?$usage}
version=${3:?$usage}
zip=${4:-}
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT

date=$(changelog_date "$root" "$version")
# A version with no entry yet: the zip as it would be with an entry of today.
entry_date=$(release_date "$root" "$version")
[ -n "$zip" ] || zip=$(release_zip "$root" "$exe" "$version" "$entry_date" "$work")
expected=$(changelog_rows "$exe" "$dll" "$zip")

if [ -z "$date" ]; then
  cat >&2 <<MSG
check-changelog: CHANGELOG.md has no entry for $version. Add one above the
others: its heading, what changed for a player (Chinese first, then English),
and these SHA-256 lines of this build:

## $version - $entry_date

| 文件 File | SHA-256 |
|---|---|
$expected
MSG
  exit 1
fi
# The entry: from its heading to the next one.
entry=$(awk -v head="## $version - $date" '$0 == head {on = 1; next} /^## / {on = 0} on' "$root/CHANGELOG.md")
found=$(grep -E '^\| `[^`]+` \| `[0-9a-f]{64}` \|$' <<<"$entry" || true)
if [ "$found" != "$expected" ]; then
  cat >&2 <<MSG
check-changelog: the SHA-256 lines of CHANGELOG.md's entry for $version are
not this build's. Replace them with:

$expected
MSG
  exit 1
fi
echo "check-changelog: CHANGELOG.md's entry for $version ($date) has this build's SHA-256:"
echo "$expected"
