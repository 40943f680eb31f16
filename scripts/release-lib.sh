# The players' release, made one way for scripts/release.sh,
# scripts/cut-release.sh and scripts/check-reproducible.sh. Sourced, not run;
# every function stops the script (set -e) when a step fails, also inside
# $(...). A commit is built and packed by its own copy of this file (see
# release_make), so that its zip depends on that commit alone.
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

# changelog_rows EXE DLL ZIP: the SHA-256 rows of a changelog entry, as the
# entry carries them.
changelog_rows() {
  local file
  for file in "$@"; do
    printf '| `%s` | `%s` |\n' "$(basename "$file")" "$(sha256sum "$file" | cut -d' ' -f1)"
  done
}

# release_clone DIR COMMIT: a clean clone of COMMIT (of the repository this
# script is in) at DIR.
release_clone() {
  local origin
  origin=$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)
  git clone --quiet --no-checkout "$origin" "$1"
  git -C "$1" -c advice.detachedHead=false checkout --quiet "$2"
}

# release_build ROOT JOBS: the sources at ROOT built as players get them, the
# i686 Release, in ROOT/build/win. Quiet, but shows the whole output when the
# build fails.
release_build() {
  local log=$1/build/release-build.log
  mkdir -p "$1/build"
  if ! { cmake -S "$1" -B "$1/build/win" -G Ninja -DCMAKE_TOOLCHAIN_FILE=cmake/mingw-i686.cmake \
    -DCMAKE_BUILD_TYPE=Release && cmake --build "$1/build/win" --target ravelin -j "$2"; } >"$log" 2>&1; then
    cat "$log" >&2
    echo "release: the build of $1 failed (output above)" >&2
    return 1
  fi
}

# release_zip ROOT EXE VERSION TIME OUTDIR: writes OUTDIR/Ravelin-VERSION-win32.zip
# from the built EXE and the sources at ROOT, and prints its path. The zip
# holds, in this order: ravelin.exe; the players' guide as one HTML file with
# its pictures inside, readable with no network; LICENSE.txt (CRLF, for the
# Notepad of older Windows); SHA256SUMS of those three, CRLF too, as
# `sha256sum -c` reads it (checked on the zip's own entries before it is
# kept). Its bytes depend on its inputs only: every entry carries TIME (Unix
# seconds, written as UTC; the commit's time, see release_pack), plain DOS
# attributes, no extra fields, ASCII names.
release_zip() {
  local root=$1 exe=$2 version=$3 time=$4 out=$5 stage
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
  (cd "$stage" && sha256sum ravelin.exe players-guide.zh-CN.html LICENSE.txt | sed 's/$/\r/' >SHA256SUMS)
  mkdir -p "$out"
  python3 - "$out/Ravelin-$version-win32.zip" "$time" "$stage" <<'PY' || { rm -rf "$stage"; return 1; }
import os, re, subprocess, sys, tempfile, time, zipfile
out, seconds, stage = sys.argv[1:]
names = ["ravelin.exe", "players-guide.zh-CN.html", "LICENSE.txt", "SHA256SUMS"]
# The guide must open offline: every reference in it is a data: URI or a
# place in the page itself.
html = open(f"{stage}/players-guide.zh-CN.html", encoding="utf-8").read()
outside = [r for r in re.findall(r'(?:src|href)\s*=\s*["\']([^"\']*)', html) + re.findall(r'url\(\s*["\']?([^"\')]*)', html)
           if not r.startswith(("data:", "#"))]
if outside or "@import" in html:
    sys.exit(f"release: the guide's HTML refers outside itself: {outside[:5]}")
# A zip holds DOS times, from 1980 on, in steps of two seconds.
stamp = max(time.gmtime(int(seconds))[:6], (1980, 1, 1, 0, 0, 0))
with zipfile.ZipFile(out, "w") as z:
    for name in names:
        # Older Windows unzippers garble names that are not ASCII.
        assert name.isascii(), name
        info = zipfile.ZipInfo(name, date_time=stamp)
        info.compress_type = zipfile.ZIP_DEFLATED
        info.create_system = 0    # MS-DOS: external_attr holds DOS attributes
        info.external_attr = 0x20  # FILE_ATTRIBUTE_ARCHIVE, as Windows writes it
        with open(f"{stage}/{name}", "rb") as f:
            z.writestr(info, f.read(), compresslevel=9)
# What a player does: unpack, and check with SHA256SUMS, whose every line
# ends in CRLF.
with tempfile.TemporaryDirectory() as unpacked:
    with zipfile.ZipFile(out) as z:
        z.extractall(unpacked)
    sums = open(f"{unpacked}/SHA256SUMS", "rb").read()
    lines = sums.split(b"\n")
    problem = None
    if lines[-1] != b"" or not all(l.endswith(b"\r") for l in lines[:-1]):
        problem = "SHA256SUMS does not end every line in CRLF"
    elif subprocess.run(["sha256sum", "--check", "--strict", "--quiet", "SHA256SUMS"], cwd=unpacked).returncode:
        problem = "sha256sum -c fails on the unpacked zip"
    if problem:
        os.remove(out)
        sys.exit(f"release: {problem}")
print(out)
PY
  rm -rf "$stage"
}

# release_pack ROOT JOBS OUTDIR: the commit checked out at ROOT (a clean
# clone) built (release_build) and packed into OUTDIR (release_zip), its
# entries carrying the commit's time; prints the zip's path.
release_pack() {
  local version time
  release_build "$1" "$2"
  version=$(release_version "$1")
  time=$(git -C "$1" log -1 --format=%ct HEAD)
  release_zip "$1" "$1/build/win/app/ravelin.exe" "$version" "$time" "$3"
}

# release_make DIR COMMIT JOBS OUTDIR: a clean clone of COMMIT at DIR, built
# and packed by that commit's own recipe (its release_pack), so that a later
# change to this file cannot change an earlier release; prints the zip's path.
release_make() {
  release_clone "$1" "$2"
  # shellcheck source=/dev/null
  (
    source "$1/scripts/release-lib.sh"
    release_pack "$1" "$3" "$4"
  )
}

# guide_library_check ROOT DLL: the players' guide at ROOT gives DLL's SHA-256
# (the library is not in the zip, so SHA256SUMS cannot); fails, printing the
# row to write, when it does not.
guide_library_check() {
  local row
  row=$(changelog_rows "$2")
  if ! grep -qxF "$row" "$1/docs/players-guide.zh-CN.md"; then
    echo "release: the skin library's row in docs/players-guide.zh-CN.md is not this build's; it must read:" >&2
    echo "$row" >&2
    return 1
  fi
}
