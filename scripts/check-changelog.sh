#!/bin/bash
# Checks what players are told against the history and this build: no
# released entry of CHANGELOG.md differs from the text it had in the commit
# that added it (the whole git history is needed: a shallow clone fails);
# VERSION, this build's, is not a released one (scripts/changelog.py check);
# and the players' guide gives DLL's SHA-256, the skin library players get
# beside the exe. A host test of the i686 build (changelog).
#   check-changelog.sh VERSION DLL
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
source "$root/scripts/release-lib.sh"
usage='usage: check-changelog.sh VERSION DLL'
version=${1:?$usage}
dll=${2:?$usage}
status=0
python3 "$root/scripts/changelog.py" -C "$root" check "$version" || status=1
guide_library_check "$root" "$dll" || status=1
exit "$status"
