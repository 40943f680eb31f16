#!/bin/bash
# scripts/check-doc-facts.py in a scratch repository holding the guide and the
# packer: it passes as they are, and fails for each fact copied onto another
# page, naming the fact.
set -euo pipefail
root=$(cd "$(dirname "$0")/../.." && pwd)
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
failures=0
bad() { echo "FAIL: $*" >&2; failures=$((failures + 1)); }

make_repo() {
  rm -rf "$work/repo"
  mkdir -p "$work/repo/docs" "$work/repo/scripts"
  cp "$root/docs/players-guide.zh-CN.md" "$work/repo/docs/"
  cp "$root/scripts/release-lib.sh" "$work/repo/scripts/"
  printf '# Ravelin\n\nSee [the guide](docs/players-guide.zh-CN.md).\n' >"$work/repo/README.md"
  git -C "$work/repo" init --quiet
  git -C "$work/repo" add -A
}
check() { python3 "$root/scripts/check-doc-facts.py" "$work/repo" >"$work/out" 2>&1; }

make_repo
check || bad "the guide and a README that links to it failed: $(cat "$work/out")"

# A line copied onto the README, and the fact it must be refused as.
cases=(
  'Windows: `certutil -hashfile Ravelin-1.2.0.0-win32.zip SHA256`|the commands that check a download'
  'Linux: `sha256sum -c SHA256SUMS` in the unpacked folder|the commands that check a download'
  'On Windows 10, `Get-FileHash *` does the same.|the commands that check a download'
  'A key acts as a click on its box, with the same rules.|the rules of the keys'
  'On: the Device Connect sound; refused: Critical Stop.|the rules of the keys'
  '| Ctrl+Alt+1 | 「HP保护」 ||the key table'
  'WINEPREFIX=~/.wine-lp wine ravelin.exe|the Wine prefix commands'
  'The zip holds ravelin.exe, LICENSE.txt and SHA256SUMS.|the release zip'"'"'s contents'
)
for entry in "${cases[@]}"; do
  line=${entry%|*}
  fact=${entry##*|}
  make_repo
  printf '%s\n' "$line" >>"$work/repo/README.md"
  if check; then
    bad "a README with \"$line\" passed"
  elif ! grep -qF "README.md:4: $fact:" "$work/out"; then
    bad "a README with \"$line\" was not refused as $fact: $(cat "$work/out")"
  fi
done

# The guide's list of the zip's files is the packer's.
make_repo
sed -i 's/^- `LICENSE.txt`/- `LICENCE.txt`/' "$work/repo/docs/players-guide.zh-CN.md"
if check || ! grep -qF "lists the zip as" "$work/out"; then
  bad "a guide listing another file than the packer passed: $(cat "$work/out")"
fi

[ "$failures" -eq 0 ] && echo "doc_facts_test: every copied fact refused, the pages as they are pass"
exit "$failures"
