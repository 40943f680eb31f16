#!/bin/bash
# scripts/changelog.py in a scratch repository: a cut release's entry and
# version; the check passes as the program changes after a release, and fails
# when a released entry is edited or removed, when the build's version is a
# released one, and on a shallow clone.
set -euo pipefail
tool=$(cd "$(dirname "$0")/../.." && pwd)/scripts/changelog.py
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
repo=$work/repo
failures=0
bad() { echo "FAIL: $*" >&2; failures=$((failures + 1)); }
passes() { python3 "$tool" -C "$repo" "$@" >"$work/out" 2>&1 || bad "$* failed: $(cat "$work/out")"; }
# refuses MESSAGE ARGS...: fails, saying MESSAGE.
refuses() {
  local message=$1
  shift
  if python3 "$tool" -C "$repo" "$@" >"$work/out" 2>&1; then
    bad "$* passed"
  elif ! grep -qF "$message" "$work/out"; then
    bad "$* did not say '$message': $(cat "$work/out")"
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
refuses "1.2.0.0 was released already" check 1.2.0.0
refuses "nothing under 'Unreleased'" can-cut 1.2.1.0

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
edits=(
  's/^The first\.$/The very first./'               # its notes
  's/^## 1\.2\.0\.0 - 2026-12-13$/## 1.2.0.0 - 2026-12-14/'  # its date
  "0,/| \`ravelin.exe\` | \`[0-9a-f]\{64\}/s//| \`ravelin.exe\` | \`$zeros/"  # a hash (1.2.1.0's row first)
  "s/$first/$(git -C "$repo" rev-parse HEAD)/"      # its commit
  '/^## 1\.2\.0\.0 /,$d'                           # the whole entry
)
for edit in "${edits[@]}"; do
  cp "$repo/CHANGELOG.md" "$work/kept"
  sed -i "$edit" "$repo/CHANGELOG.md"
  cmp -s "$repo/CHANGELOG.md" "$work/kept" && bad "the edit '$edit' changed nothing"
  refuses "1.2." check 1.2.2.0
  commit "Edit: $edit"
  refuses "1.2." check 1.2.2.0
  git -C "$repo" reset --quiet --hard HEAD~1
done
passes check 1.2.2.0

# The history is needed: a shallow clone is refused with a clear message.
git clone --quiet --depth 1 "file://$repo" "$work/shallow"
repo=$work/shallow refuses "shallow clone" check 1.2.2.0

[ "$failures" -eq 0 ] || exit 1
echo "changelog_test: passed"
