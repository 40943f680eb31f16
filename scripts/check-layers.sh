#!/bin/bash
# Fails when an #include climbs a layer. The program's folders, top to bottom:
#   app/                          the program: start-up, wiring, skin loading
#   editor/ cheats/ teleport/     the features (none includes another)
#   gamelink/                     game access, detection, monitor, guards
#   ui/                           the control model, views, conversions, prompts
#   skin/                         the skin format and built-in skins
# A file may include its own folder and the folders below it, nothing else.
# standin/ and tests/ sit outside the program and are not checked.
set -euo pipefail
root=${1:-$(cd "$(dirname "$0")/.." && pwd)}
declare -A rank=([skin]=0 [ui]=1 [gamelink]=2 [editor]=3 [cheats]=3 [teleport]=3 [app]=4)
bad=0
for folder in "${!rank[@]}"; do
  while IFS=: read -r file line target; do
    to=${target%%/*}
    if [ "$to" != "$folder" ] && { [ -z "${rank[$to]+x}" ] || [ "${rank[$to]}" -ge "${rank[$folder]}" ]; }; then
      echo "check-layers: $file:$line includes $target, which is not below $folder/"
      bad=1
    fi
  done < <(cd "$root" && grep -rnoE --include='*.h' --include='*.cpp' \
             '^#include "[^"]+/[^"]+"' "$folder" | sed -E 's/:#include "/:/; s/"$//')
done
[ "$bad" -eq 0 ] && echo "check-layers: every include points down"
exit "$bad"
