# The players' release, made one way for scripts/release.sh,
# scripts/check-reproducible.sh and scripts/check-changelog.sh. Sourced, not
# run; every function stops the script (set -e) when a step fails, also
# inside $(...).
shopt -s inherit_errexit

# release_version ROOT: the version of the sources at ROOT, as CMakeLists.txt's
# project() has it (the one place it is written).
release_version() {
  local version
  version=$(sed -nE 's/^project\(Ravelin VERSION ([0-9]+\.[0-9]+\.[0-9]+\.[0-9]+)[ )].*/\1/p' \
    "$1/CMakeLists.txt")
  [ -n "$version" ] || { echo "release: no project(Ravelin VERSION a.b.c.d ...) in $1/CMakeLists.txt" >&2; return 1; }
  echo "$version"
}

# changelog_date ROOT VERSION: the date (YYYY-MM-DD) of VERSION's entry in
# ROOT/CHANGELOG.md ("## 1.2.0.0 - 2026-12-13"); nothing when it has none.
changelog_date() {
  sed -nE "s/^## ${2//./\\.} - ([0-9]{4}-[0-9]{2}-[0-9]{2})\$/\1/p" "$1/CHANGELOG.md" | head -n 1
}

# release_date ROOT VERSION: the date the release zip's entries carry: that of
# VERSION's changelog entry, or today's (UTC) for a version with no entry yet.
release_date() {
  local date
  date=$(changelog_date "$1" "$2")
  echo "${date:-$(date -u +%F)}"
}

# changelog_rows EXE DLL ZIP: the SHA-256 rows of a changelog entry, as the
# entry carries them.
changelog_rows() {
  local file
  for file in "$@"; do
    printf '| `%s` | `%s` |\n' "$(basename "$file")" "$(sha256sum "$file" | cut -d' ' -f1)"
  done
}

# release_build DIR COMMIT JOBS: a clean clone of COMMIT (of the repository
# this script is in) at DIR, built as players get it: the i686 Release.
release_build() {
  local origin
  origin=$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)
  git clone --quiet --no-checkout "$origin" "$1"
  git -C "$1" -c advice.detachedHead=false checkout --quiet "$2"
  cmake -S "$1" -B "$1/build/win" -G Ninja -DCMAKE_TOOLCHAIN_FILE=cmake/mingw-i686.cmake \
    -DCMAKE_BUILD_TYPE=Release >/dev/null
  cmake --build "$1/build/win" --target ravelin -j "$3" >/dev/null
}

# release_zip ROOT EXE VERSION DATE OUTDIR: writes OUTDIR/Ravelin-VERSION-win32.zip
# from the built EXE and the sources at ROOT, and prints its path. The zip
# holds, in this order: ravelin.exe; the players' guide as one HTML file with
# its pictures inside, readable with no network; LICENSE.txt (CRLF, for the
# Notepad of older Windows); SHA256SUMS of those three, as `sha256sum -c`
# reads it. Its bytes depend on its inputs only: every entry carries DATE at
# 12:00 (the changelog entry's date, so that an entry can carry the hash of
# its own zip), plain DOS attributes, no extra fields, ASCII names.
release_zip() {
  local root=$1 exe=$2 version=$3 date=$4 out=$5 stage
  stage=$(mktemp -d)
  cp "$exe" "$stage/ravelin.exe"
  # Debian 12's pandoc (2.17): --self-contained puts the pictures in as data:
  # URIs; the template variable lang (not the metadata field) marks the page
  # Chinese without asking pandoc for translations it does not have.
  pandoc --from=markdown --to=html5 --standalone --self-contained \
    --resource-path="$root/docs" --shift-heading-level-by=-1 \
    --toc --toc-depth=2 -V toc-title=目录 -V lang=zh-CN -V maxwidth=46em \
    -V mainfont="'Microsoft YaHei', 'PingFang SC', 'Noto Sans CJK SC', 'WenQuanYi Micro Hei', sans-serif" \
    -o "$stage/players-guide.zh-CN.html" "$root/docs/players-guide.zh-CN.md"
  sed 's/$/\r/' "$root/LICENSE" >"$stage/LICENSE.txt"
  (cd "$stage" && sha256sum ravelin.exe players-guide.zh-CN.html LICENSE.txt >SHA256SUMS)
  mkdir -p "$out"
  python3 - "$out/Ravelin-$version-win32.zip" "$date" "$stage" <<'PY' || { rm -rf "$stage"; return 1; }
import re, sys, zipfile
out, date, stage = sys.argv[1:]
names = ["ravelin.exe", "players-guide.zh-CN.html", "LICENSE.txt", "SHA256SUMS"]
# The guide must open offline: every reference in it is a data: URI or a
# place in the page itself.
html = open(f"{stage}/players-guide.zh-CN.html", encoding="utf-8").read()
outside = [r for r in re.findall(r'(?:src|href)\s*=\s*["\']([^"\']*)', html) + re.findall(r'url\(\s*["\']?([^"\')]*)', html)
           if not r.startswith(("data:", "#"))]
if outside or "@import" in html:
    sys.exit(f"release: the guide's HTML refers outside itself: {outside[:5]}")
year, month, day = map(int, date.split("-"))
with zipfile.ZipFile(out, "w") as z:
    for name in names:
        # Older Windows unzippers garble names that are not ASCII.
        assert name.isascii(), name
        info = zipfile.ZipInfo(name, date_time=(year, month, day, 12, 0, 0))
        info.compress_type = zipfile.ZIP_DEFLATED
        info.create_system = 0    # MS-DOS: external_attr holds DOS attributes
        info.external_attr = 0x20  # FILE_ATTRIBUTE_ARCHIVE, as Windows writes it
        with open(f"{stage}/{name}", "rb") as f:
            z.writestr(info, f.read(), compresslevel=9)
print(out)
PY
  rm -rf "$stage"
}

# release_make DIR COMMIT JOBS OUTDIR: COMMIT built at DIR (release_build) and
# packed into OUTDIR (release_zip); prints the zip's path.
release_make() {
  local version
  release_build "$1" "$2" "$3"
  version=$(release_version "$1")
  release_zip "$1" "$1/build/win/app/ravelin.exe" "$version" "$(release_date "$1" "$version")" "$4"
}
