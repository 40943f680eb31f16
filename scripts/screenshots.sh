#!/bin/bash
# Screenshots of the four pages for the README: ravelin.exe runs in a fresh
# folder of a Wine bed under Xvfb, each page is brought to the front and the
# window is cut out of the screen.
#   scripts/screenshots.sh [BUILD_DIR [BED_DIR]]
# BUILD_DIR defaults to build/win, BED_DIR to a bed of its own in it; writes
# docs/page-N.png.
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
build=$(cd "${1:-$root/build/win}" && pwd)
bed=${2:-$build/screenshot-bed}
run=$bed/run
"$root/scripts/winebed.sh" up "$bed"
trap '"$root/scripts/winebed.sh" down "$bed"' EXIT
rm -rf "$run" && mkdir -p "$run" "$root/docs"
cp "$build/app/ravelin.exe" "$run/"
"$root/scripts/winebed.sh" exec "$bed" "$run/ravelin.exe" &
trainer=$!
export DISPLAY; DISPLAY=$(cat "$bed/display")
for page in 0 1 2 3; do
  geometry=$("$root/scripts/winebed.sh" exec "$bed" "$build/tests/windows/page_switcher.exe" "$page" | tr -d '\r')
  import -window root -crop "$geometry" +repage "$root/docs/page-$page.png"
  echo "docs/page-$page.png ($geometry)"
done
"$root/scripts/winebed.sh" exec "$bed" "$build/tests/windows/page_switcher.exe" close
wait "$trainer" || true
