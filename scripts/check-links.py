#!/usr/bin/env python3
"""Fails when a Markdown page of the repository links to a file that is not
there, or to a heading its target page does not have.
    check-links.py [ROOT]
Checks every tracked *.md file. Links to the web (http:, https:, mailto:)
are not followed: the check runs offline."""
import pathlib
import re
import subprocess
import sys

root = pathlib.Path(sys.argv[1] if len(sys.argv) > 1 else pathlib.Path(__file__).parent.parent)
pages = subprocess.run(["git", "-C", str(root), "ls-files", "*.md"], capture_output=True,
                       text=True, check=True).stdout.split()

# [text](target) and ![alt](target); a target ends at the first space or ")".
link = re.compile(r"!?\[[^\]]*\]\(([^)\s]+)[^)]*\)")
fence = re.compile(r"^\s*(```|~~~)")


def prose(text):
    """The page without its fenced code blocks and inline code."""
    lines, inside = [], False
    for line in text.splitlines():
        if fence.match(line):
            inside = not inside
            continue
        if not inside:
            lines.append(re.sub(r"`[^`]*`", "", line))
    return lines


def anchors(path):
    """The anchors GitHub gives the headings of a page: lower case, spaces to
    hyphens, punctuation dropped; a repeated heading gets -1, -2 ..."""
    seen, result = {}, set()
    for line in prose(path.read_text(encoding="utf-8")):
        m = re.match(r"#{1,6}\s+(.*?)\s*#*\s*$", line)
        if not m:
            continue
        slug = re.sub(r"[^\w\- ]", "", m.group(1).lower()).replace(" ", "-")
        n = seen.get(slug, 0)
        seen[slug] = n + 1
        result.add(slug if n == 0 else f"{slug}-{n}")
    return result


bad = 0
for page in pages:
    source = root / page
    for line in prose(source.read_text(encoding="utf-8")):
        for target in link.findall(line):
            if re.match(r"[a-z]+:", target):
                continue
            file_part, _, anchor = target.partition("#")
            path = (source.parent / file_part).resolve() if file_part else source
            if not path.exists():
                print(f"check-links: {page}: {target}: no such file")
                bad = 1
            elif anchor and path.suffix == ".md" and anchor not in anchors(path):
                print(f"check-links: {page}: {target}: no such heading")
                bad = 1
if not bad:
    print(f"check-links: every link of {len(pages)} pages resolves")
sys.exit(bad)
