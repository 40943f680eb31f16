#!/usr/bin/env python3
"""Fails when a fact the pages keep in one place is written on another page
too, or when a list on a page differs from the script it comes from.
    check-doc-facts.py [ROOT]
Checks every tracked *.md file. The keys are checked against the program's
key table by PlayersGuideTest (tests/host/players_guide_test.cpp)."""
import pathlib
import re
import subprocess
import sys

root = pathlib.Path(sys.argv[1] if len(sys.argv) > 1 else pathlib.Path(__file__).parent.parent)
pages = subprocess.run(["git", "-C", str(root), "ls-files", "*.md"], capture_output=True,
                       text=True, check=True).stdout.split()
GUIDE = "docs/players-guide.zh-CN.md"

# What, a pattern that only a copy of it matches, and the one page it lives on:
# the page of the reader who needs it. Other pages link there.
FACTS = [
    ("the release zip's contents", re.compile(r"players-guide\.zh-CN\.html|LICENSE\.txt"), GUIDE),
    ("the key table", re.compile(r"^\s*\|\s*Ctrl\+Alt\+[0-9]"), GUIDE),
    ("the Wine prefix commands", re.compile(r"WINEPREFIX="), GUIDE),
    ("the commands that check a download",
     re.compile(r"certutil\s+-hashfile|Get-FileHash|sha256sum\s+(-c\s+SHA256SUMS|Ravelin-)"), GUIDE),
    ("the rules of the keys",
     re.compile(r"(acts|works) as a click|in the order of the boxes|held key|key held"
                r"|Device ?Connect|Device ?Disconnect|Critical Stop|按住不放|规则也一样", re.I),
     GUIDE),
]

bad = 0
for page in pages:
    text = (root / page).read_text(encoding="utf-8")
    for what, pattern, home in FACTS:
        if page == home:
            continue
        for n, line in enumerate(text.splitlines(), 1):
            if pattern.search(line):
                print(f"check-doc-facts: {page}:{n}: {what}: written only in {home}; link there")
                bad = 1


def zip_names_of_packer():
    """The names release_zip writes into the zip, in order."""
    lib = (root / "scripts/release-lib.sh").read_text(encoding="utf-8")
    m = re.search(r"^names = \[([^\]]*)\]", lib, re.M)
    if not m:
        sys.exit("check-doc-facts: no `names = [...]` in scripts/release-lib.sh")
    return re.findall(r'"([^"]+)"', m.group(1))


def zip_names_of_guide():
    """The files the guide's section on checking a download lists, in order:
    the lines "- `name`..." of that section."""
    section = re.search(r"^## 下载后先校验\n(.*?)(?=^## )",
                        (root / GUIDE).read_text(encoding="utf-8"), re.M | re.S)
    if not section:
        sys.exit(f"check-doc-facts: {GUIDE} has no section 下载后先校验")
    return re.findall(r"^- `([^`]+)`", section.group(1), re.M)


packer, guide = zip_names_of_packer(), zip_names_of_guide()
if packer != guide:
    print(f"check-doc-facts: {GUIDE} lists the zip as {guide}; scripts/release-lib.sh packs {packer}")
    bad = 1
if not bad:
    print(f"check-doc-facts: {len(FACTS)} facts in one place each, the zip's {len(packer)} files as packed")
sys.exit(bad)
