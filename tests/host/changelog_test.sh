#!/bin/bash
# scripts/changelog.py in a scratch repository: a cut release's entry and
# version; the check passes as the program changes after a release, and fails
# when a released entry is edited or removed (on one branch or across a
# merge), when a release heading has no well-formed commit line, when the
# build's version is a released one, and on a shallow clone.
set -euo pipefail
tool=$(cd "$(dirname "$0")/../.." && pwd)/scripts/changelog.py
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
repo=$work/repo
failures=0
bad() { echo "FAIL: $*" >&2; failures=$((failures + 1)); }
passes() { python3 "$tool" -C "$repo" "$@" >"$work/out" 2>&1 || bad "$* failed: $(cat "$work/out")"; }
# refuses MESSAGE ARGS...: fails, with the line "changelog: MESSAGE" (a
# message of several lines: its first) and no traceback.
refuses() {
  local message=$1
  shift
  if python3 "$tool" -C "$repo" "$@" >"$work/out" 2>&1; then
    bad "$* passed"
  elif ! grep -qxF "changelog: $message" "$work/out" || grep -q '^Traceback' "$work/out"; then
    bad "$* did not say 'changelog: $message': $(cat "$work/out")"
  fi
}
# At a fixed time, so the commits, and the rows made from them, are the same
# on every run.
commit() {
  git -C "$repo" add -A &&
    GIT_AUTHOR_DATE='2026-12-13T12:00:00Z' GIT_COMMITTER_DATE='2026-12-13T12:00:00Z' \
      git -C "$repo" commit --quiet -m "$1"
}
rows() {
  local f
  for f in ravelin.exe SkinH_EL.dll "Ravelin-$1-win32.zip"; do
    printf '| `%s` | `%s` |\n' "$f" "$(printf '%s%s' "$f" "$2" | sha256sum | cut -d' ' -f1)"
  done >"$work/rows"
}
# release VERSION: as scripts/cut-release.sh does, without the build.
release() {
  local c
  c=$(git -C "$repo" rev-parse HEAD)
  rows "$1" "$c"
  python3 "$tool" -C "$repo" cut "$1" 2026-12-13 "$c" "$work/rows" >"$work/next"
  commit "Release $1"
}

git init --quiet "$repo"
git -C "$repo" config user.email test@example.invalid
git -C "$repo" config user.name test
echo 'project(Ravelin VERSION 1.2.0.0 LANGUAGES C CXX)' >"$repo/CMakeLists.txt"
printf '# 更新日志 / Changelog\n\nIntro.\n\n## 未发布 / Unreleased\n\n- 第一版。\n\nThe first.\n' \
  >"$repo/CHANGELOG.md"
echo one >"$repo/program.cpp"
commit "The first version"
first=$(git -C "$repo" rev-parse HEAD)
passes check 1.2.0.0

release 1.2.0.0
[ "$(cat "$work/next")" = 1.2.1.0 ] || bad "the version after 1.2.0.0 is $(cat "$work/next")"
grep -qxF 'project(Ravelin VERSION 1.2.1.0 LANGUAGES C CXX)' "$repo/CMakeLists.txt" || bad "CMakeLists.txt not moved on"
expected="## 未发布 / Unreleased

## 1.2.0.0 - 2026-12-13

- 第一版。

The first.

提交 Commit: \`$first\`

| 文件 File | SHA-256 |
|---|---|
$(cat "$work/rows")"
[ "$(sed -n '/^## 未发布/,$p' "$repo/CHANGELOG.md")" = "$expected" ] || bad "the cut changelog: $(cat "$repo/CHANGELOG.md")"
[ "$(python3 "$tool" -C "$repo" newest)" = "1.2.0.0 $first" ] || bad "newest: $(python3 "$tool" -C "$repo" newest)"
passes check 1.2.1.0
refuses "this build's version 1.2.0.0 was released already: a later build must carry a later version (scripts/cut-release.sh moves it on)" check 1.2.0.0
refuses "nothing under 'Unreleased': a release says what changed for a player" can-cut 1.2.1.0

# The program changes after the release, and says so under Unreleased.
echo two >"$repo/program.cpp"
sed -i 's/^## 未发布 \/ Unreleased$/&\n\n- 第二版。/' "$repo/CHANGELOG.md"
commit "A change"
passes check 1.2.1.0
refuses "CMakeLists.txt's version is not 1.2.2.0" can-cut 1.2.2.0
release 1.2.1.0
[ "$(cat "$work/next")" = 1.2.2.0 ] || bad "the version after 1.2.1.0 is $(cat "$work/next")"
passes check 1.2.2.0
[ "$(python3 "$tool" -C "$repo" newest | cut -d' ' -f1)" = 1.2.1.0 ] || bad "newest is not 1.2.1.0"

# Edits of a released entry, each left uncommitted, then committed: both fail.
# A hash is replaced whole: a digit written over could be the one it had.
zeros=$(printf '0%.0s' {1..64})
edited() { echo "the released entry for $1 was edited; a released entry never changes. As it was released:"; }
edits=(
  's/^The first\.$/The very first./'               # its notes
  's/^## 1\.2\.0\.0 - 2026-12-13$/## 1.2.0.0 - 2026-12-14/'  # its date
  "0,/| \`ravelin.exe\` | \`[0-9a-f]\{64\}/s//| \`ravelin.exe\` | \`$zeros/"  # a hash (1.2.1.0's row first)
  "s/$first/$(git -C "$repo" rev-parse HEAD)/"      # its commit
  '/^## 1\.2\.0\.0 /,$d'                           # the whole entry
)
messages=(
  "$(edited 1.2.0.0)"
  "$(edited 1.2.0.0)"
  "$(edited 1.2.1.0)"
  "$(edited 1.2.0.0)"
  "the released entry for 1.2.0.0 is gone; put it back as it was:"
)
for i in "${!edits[@]}"; do
  edit=${edits[$i]}
  cp "$repo/CHANGELOG.md" "$work/kept"
  sed -i "$edit" "$repo/CHANGELOG.md"
  cmp -s "$repo/CHANGELOG.md" "$work/kept" && bad "the edit '$edit' changed nothing"
  refuses "${messages[$i]}" check 1.2.2.0
  commit "Edit: $edit"
  refuses "${messages[$i]}" check 1.2.2.0
  git -C "$repo" reset --quiet --hard HEAD~1
done
passes check 1.2.2.0

# A release heading without its commit line, or with a malformed one, is
# refused, never taken for "not released".
malformed=(
  "/^提交 Commit: \`$first\`$/d"
  "s/^提交 Commit: \`$first\`$/提交 Commit: \`${first:0:12}\`/"
)
for edit in "${malformed[@]}"; do
  cp "$repo/CHANGELOG.md" "$work/kept"
  sed -i "$edit" "$repo/CHANGELOG.md"
  cmp -s "$repo/CHANGELOG.md" "$work/kept" && bad "the edit '$edit' changed nothing"
  named=$(grep -c '^提交 Commit:' <(sed -n '/^## 1\.2\.0\.0 /,$p' "$repo/CHANGELOG.md") || true)
  message="1.2.0.0's entry needs one line '提交 Commit: \`<40 hex digits>\`' naming the commit it was built from; it has $named, 0 of them well formed"
  refuses "$message" check 1.2.2.0
  refuses "$message" newest
  cp "$work/kept" "$repo/CHANGELOG.md"
done
sed -i 's/^## 1\.2\.0\.0 - 2026-12-13$/## 1.2.0.0 2026-12-13/' "$repo/CHANGELOG.md"
refuses "the heading '## 1.2.0.0 2026-12-13' is neither '## 未发布 / Unreleased' nor a release's '## a.b.c.d - YYYY-MM-DD'" check 1.2.2.0
git -C "$repo" checkout --quiet CHANGELOG.md
passes check 1.2.2.0

# A merge does not hide the commit that first released an entry: released on
# one branch, released with other notes on another, merged keeping the
# second's file.
main=$(git -C "$repo" rev-parse --abbrev-ref HEAD)
git -C "$repo" checkout --quiet -b side
sed -i 's/^## 未发布 \/ Unreleased$/&\n\n- 第三版。/' "$repo/CHANGELOG.md"
release 1.2.2.0
git -C "$repo" checkout --quiet "$main"
git -C "$repo" show side:CHANGELOG.md | sed 's/^- 第三版。$/- 第三版，改过。/' >"$repo/CHANGELOG.md"
git -C "$repo" show side:CMakeLists.txt >"$repo/CMakeLists.txt"
commit "The same release, edited"
git -C "$repo" merge --quiet -s ours -m "Merge side" side
refuses "the entry for 1.2.2.0 was added on two branches with different texts; one of them was edited. The other:" check 1.2.3.0

# The history is needed: a shallow clone is refused with a clear message.
git clone --quiet --depth 1 "file://$repo" "$work/shallow"
repo=$work/shallow refuses "$(cd "$work/shallow" && pwd -P) is a shallow clone; checking that released entries never changed needs the whole history of CHANGELOG.md: run \`git fetch --unshallow\` (or clone without --depth)" check 1.2.2.0

[ "$failures" -eq 0 ] || exit 1
echo "changelog_test: passed"
