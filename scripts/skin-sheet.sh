#!/bin/bash
# Renders a sample window in each of the 33 built-in skins under Wine and
# saves the contact sheet as docs/skins.png; with "bench", prints what
# applying the start-up skin costs instead. Needs a Windows build (build/win).
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
build=${BUILD:-$root/build/win}
bed=$build/winebed
cmake --build "$build" --target skin_preview
"$root/scripts/winebed.sh" up "$bed"
trap '"$root/scripts/winebed.sh" down "$bed"' EXIT
cd "$build/app"
if [ "${1:-}" = bench ]; then
  "$root/scripts/winebed.sh" exec "$bed" skin_preview.exe bench
  exit
fi
"$root/scripts/winebed.sh" exec "$bed" skin_preview.exe sheet sheet.bmp
mkdir -p "$root/docs"
convert sheet.bmp -strip "$root/docs/skins.png"
echo "wrote docs/skins.png"
