#!/bin/bash
# Checks that the players' build is reproducible: the committed state (HEAD)
# is cloned twice, at two different paths, and built as the i686 Release
# one after the other (so at different times, and the second one with
# another time zone and umask); ravelin.exe and SkinH_EL.dll must come out
# byte for byte the same. Prints their SHA-256 as the README's table has it.
#   check-reproducible.sh [JOBS]   (JOBS: parallel build jobs, 2 by default)
# Uncommitted changes are not part of the check: commit first.
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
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
files=(app/ravelin.exe app/SkinH_EL.dll)

# build DIR: a clean clone of the commit at DIR, built as players get it.
build() {
  git clone --quiet --no-checkout "$root" "$1"
  git -C "$1" -c advice.detachedHead=false checkout --quiet "$commit"
  cmake -S "$1" -B "$1/build/win" -G Ninja -DCMAKE_TOOLCHAIN_FILE=cmake/mingw-i686.cmake \
    -DCMAKE_BUILD_TYPE=Release >/dev/null
  cmake --build "$1/build/win" --target ravelin -j "$jobs" >/dev/null
}

build "$work/one"
(umask 0077 && TZ=Asia/Shanghai build "$work/second/clone-at-a-longer-path")

status=0
for file in "${files[@]}"; do
  if ! cmp "$work/one/build/win/$file" "$work/second/clone-at-a-longer-path/build/win/$file"; then
    echo "check-reproducible: $file differs between two builds of $commit" >&2
    status=1
  fi
done
echo "SHA-256 of the i686 Release build of $commit:"
echo
echo "| file | SHA-256 |"
echo "|---|---|"
for file in "${files[@]}"; do
  printf '| `%s` | `%s` |\n' "${file#app/}" "$(sha256sum "$work/one/build/win/$file" | cut -d' ' -f1)"
done
exit "$status"
