#!/usr/bin/env python3
"""CHANGELOG.md's released entries: read, checked against git history, cut.

A released entry is a section "## a.b.c.d - YYYY-MM-DD" that names the commit
it was built from ("提交 Commit: `<40 hex digits>`") and carries the SHA-256
of what was handed out. Once a zip is out, players check it against that
entry, so the entry must never change. Changes not yet released are listed
under "## 未发布 / Unreleased" at the top.

  changelog.py [-C REPO] newest           "VERSION COMMIT" of the newest release
  changelog.py [-C REPO] rows VERSION     its SHA-256 rows, as written
  changelog.py [-C REPO] check VERSION    released entries unchanged since the
                                          commit that added them; VERSION (the
                                          build's) is none of them
  changelog.py [-C REPO] can-cut VERSION  fails unless "cut" would work
  changelog.py [-C REPO] cut VERSION DATE COMMIT ROWS_FILE
      turns "Unreleased" into VERSION's entry and moves CMakeLists.txt's
      version on to the next (a.b.c.d -> a.b.(c+1).0: the window title shows
      a.b, which stays); writes both files, commits nothing.

REPO is the repository this script is in unless given; the files read are
its working tree's, the history is its HEAD's.
"""
import re
import subprocess
import sys
from pathlib import Path

UNRELEASED = "## 未发布 / Unreleased"
ENTRY = re.compile(r"^## (\d+\.\d+\.\d+\.\d+) - (\d{4}-\d{2}-\d{2})$")
COMMIT = re.compile(r"^提交 Commit: `([0-9a-f]{40})`$")
ROW = re.compile(r"^\| `[^`]+` \| `[0-9a-f]{64}` \|$")
PROJECT = re.compile(r"^(project\(Ravelin VERSION )(\d+)\.(\d+)\.(\d+)\.(\d+)([ )].*)$", re.M)


def fail(message):
    sys.exit(f"changelog: {message}")


def sections(text):
    """(heading, lines) per "## " section, in order; trailing blank lines dropped."""
    out = []
    for line in text.splitlines():
        if line.startswith("## "):
            out.append((line, []))
        elif out:
            out[-1][1].append(line)
    for _, lines in out:
        while lines and not lines[-1].strip():
            lines.pop()
    return out


def released(text, strict=True):
    """{version: (commit, entry text)} of the released entries, newest first.

    strict: a heading that is neither "Unreleased" nor a well-formed release
    heading, or a release heading without one well-formed commit line, fails;
    otherwise (an old version of the file) it is passed over."""
    found = {}
    for heading, lines in sections(text):
        if heading == UNRELEASED:
            continue
        m = ENTRY.match(heading)
        commits = [c.group(1) for c in map(COMMIT.match, lines) if c]
        named = [l for l in lines if l.startswith("提交 Commit:")]
        if not m or len(commits) != 1 or len(named) != 1:
            if not strict:
                continue
            if not m:
                fail(f"the heading '{heading}' is neither '{UNRELEASED}' nor a release's "
                     "'## a.b.c.d - YYYY-MM-DD'")
            fail(f"{m.group(1)}'s entry needs one line '提交 Commit: `<40 hex digits>`' naming "
                 f"the commit it was built from; it has {len(named)}, {len(commits)} of them "
                 "well formed")
        version = m.group(1)
        if version in found:
            fail(f"two entries for {version}")
        found[version] = (commits[0], "\n".join([heading] + lines))
    return found


def git(repo, *args, stdin=None):
    return subprocess.run(["git", "-C", str(repo), *args], input=stdin, capture_output=True,
                          check=True).stdout


def first_texts(repo):
    """{version: text} of each released entry as the commit that added it had
    it, over the whole history of HEAD: every branch a merge brought in, so
    that a merge cannot hide the commit that first released an entry. An
    entry added on two branches with different texts fails."""
    # --parents: each commit's parents among those listed.
    log = git(repo, "log", "--full-history", "--parents", "--topo-order", "--reverse",
              "--format=%H %P", "HEAD", "--", "CHANGELOG.md").decode().splitlines()
    commits = [line.split() for line in log if line.strip()]
    if not commits:
        return {}
    # All versions of the file in one git process.
    out = git(repo, "cat-file", "--batch",
              stdin="".join(f"{c[0]}:CHANGELOG.md\n" for c in commits).encode())
    versions = {}  # commit: the versions its file has released
    first = {}
    pos = 0
    for commit, *parents in commits:
        header = out[pos:out.index(b"\n", pos)].decode()
        pos += len(header) + 1
        if header.endswith(" missing"):
            versions[commit] = set()
            continue
        size = int(header.split()[2])
        text = out[pos:pos + size].decode("utf-8")
        pos += size + 1
        entries = released(text, strict=False)
        versions[commit] = set(entries)
        for version, (_, entry) in entries.items():
            if any(version in versions.get(p, ()) for p in parents):
                continue  # not added here
            if first.setdefault(version, entry) != entry:
                fail(f"the entry for {version} was added on two branches with different "
                     f"texts; one of them was edited. The other:\n\n{first[version]}\n\n"
                     f"and in {commit}:\n\n{entry}\n")
    return first


def check(repo, version):
    if git(repo, "rev-parse", "--is-shallow-repository").decode().strip() == "true":
        fail(f"{repo} is a shallow clone; checking that released entries never changed needs "
             "the whole history of CHANGELOG.md: run `git fetch --unshallow` (or clone "
             "without --depth)")
    now = released((repo / "CHANGELOG.md").read_text(encoding="utf-8"))
    errors = []
    for old_version, old_text in first_texts(repo).items():
        if old_version not in now:
            errors.append(f"the released entry for {old_version} is gone; put it back as it was:"
                          f"\n\n{old_text}\n")
        elif now[old_version][1] != old_text:
            errors.append(f"the released entry for {old_version} was edited; a released entry "
                          f"never changes. As it was released:\n\n{old_text}\n")
    for released_version, (commit, _) in now.items():
        try:
            cmake = git(repo, "show", f"{commit}:CMakeLists.txt").decode()
            git(repo, "merge-base", "--is-ancestor", commit, "HEAD")
        except subprocess.CalledProcessError:
            errors.append(f"{released_version}'s commit {commit} is not in the history of HEAD")
            continue
        m = PROJECT.search(cmake)
        if not m or ".".join(m.group(2, 3, 4, 5)) != released_version:
            errors.append(f"{released_version}'s commit {commit} does not carry version "
                          f"{released_version} in CMakeLists.txt")
    order = [tuple(map(int, v.split("."))) for v in now]
    if order != sorted(order, reverse=True):
        errors.append("the released entries are not newest first")
    if version in now:
        errors.append(f"this build's version {version} was released already: a later build must "
                      "carry a later version (scripts/cut-release.sh moves it on)")
    for error in errors:
        print(f"changelog: {error}", file=sys.stderr)
    if errors:
        sys.exit(1)
    print(f"changelog: {len(now)} released entries as they were released; "
          f"{version} is not released yet")


def unreleased(repo, version):
    """CHANGELOG.md's lines, and where the notes under "Unreleased" start and
    end, when VERSION can be cut; fails otherwise."""
    text = (repo / "CHANGELOG.md").read_text(encoding="utf-8")
    if version in released(text):
        fail(f"{version} was released already")
    lines = text.splitlines()
    if lines.count(UNRELEASED) != 1:
        fail(f"CHANGELOG.md needs one '{UNRELEASED}' heading")
    start = lines.index(UNRELEASED) + 1
    end = next((i for i in range(start, len(lines)) if lines[i].startswith("## ")), len(lines))
    while start < end and not lines[start].strip():
        start += 1
    while end > start and not lines[end - 1].strip():
        end -= 1
    if start == end:
        fail("nothing under 'Unreleased': a release says what changed for a player")
    m = PROJECT.search((repo / "CMakeLists.txt").read_text(encoding="utf-8"))
    if not m or ".".join(m.group(2, 3, 4, 5)) != version:
        fail(f"CMakeLists.txt's version is not {version}")
    return lines, start, end


def cut(repo, version, date, commit, rows_file):
    lines, start, end = unreleased(repo, version)
    if not re.fullmatch(r"\d{4}-\d{2}-\d{2}", date) or not re.fullmatch(r"[0-9a-f]{40}", commit):
        fail(f"bad date {date} or commit {commit}")
    rows = Path(rows_file).read_text(encoding="utf-8").splitlines()
    if len(rows) != 3 or not all(ROW.match(r) for r in rows):
        fail(f"{rows_file} does not hold the three SHA-256 rows")
    heading = lines.index(UNRELEASED)
    entry = [UNRELEASED, "", f"## {version} - {date}", "", *lines[start:end], "",
             f"提交 Commit: `{commit}`", "", "| 文件 File | SHA-256 |", "|---|---|", *rows]
    rest = lines[end:]
    while rest and not rest[0].strip():
        rest.pop(0)
    lines = lines[:heading] + entry + ([""] + rest if rest else [])

    cmake_file = repo / "CMakeLists.txt"
    cmake = cmake_file.read_text(encoding="utf-8")
    major, minor, patch = PROJECT.search(cmake).group(2, 3, 4)
    following = f"{major}.{minor}.{int(patch) + 1}.0"
    cmake = PROJECT.sub(lambda p: f"{p.group(1)}{following}{p.group(6)}", cmake, count=1)

    (repo / "CHANGELOG.md").write_text("\n".join(lines) + "\n", encoding="utf-8")
    cmake_file.write_text(cmake, encoding="utf-8")
    print(following)


def main(argv):
    repo = Path(__file__).resolve().parent.parent
    if argv[:1] == ["-C"] and len(argv) > 1:
        repo, argv = Path(argv[1]).resolve(), argv[2:]
    command, args = (argv[0], argv[1:]) if argv else ("", [])
    if command == "newest" and not args:
        entries = released((repo / "CHANGELOG.md").read_text(encoding="utf-8"))
        if entries:
            version, (commit, _) = next(iter(entries.items()))
            print(version, commit)
    elif command == "rows" and len(args) == 1:
        entries = released((repo / "CHANGELOG.md").read_text(encoding="utf-8"))
        if args[0] not in entries:
            fail(f"no released entry for {args[0]}")
        print("\n".join(l for l in entries[args[0]][1].splitlines() if ROW.match(l)))
    elif command == "check" and len(args) == 1:
        check(repo, args[0])
    elif command == "can-cut" and len(args) == 1:
        unreleased(repo, args[0])
    elif command == "cut" and len(args) == 4:
        cut(repo, *args)
    else:
        sys.exit(__doc__)


if __name__ == "__main__":
    main(sys.argv[1:])
