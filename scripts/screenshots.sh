#!/bin/bash
# Screenshots for the README: ravelin.exe runs in a fresh folder of a Wine
# bed under Xvfb, each page is brought to the front and the window is cut
# out of the screen; then once more with the screen at 144 DPI (Wine's
# LogPixels), page 0 only.
#   scripts/screenshots.sh [BUILD_DIR [BED_DIR]]
# BUILD_DIR defaults to build/win, BED_DIR to a bed of its own in it; writes
# docs/page-N.png and docs/page-0-144dpi.png.
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
build=$(cd "${1:-$root/build/win}" && pwd)
bed=${2:-$build/screenshot-bed}
run=$bed/run
winebed=$root/scripts/winebed.sh
key='HKCU\Control Panel\Desktop'
"$winebed" up "$bed"
trap '"$winebed" exec "$bed" reg.exe delete "$key" /v LogPixels /f >/dev/null 2>&1 || true
      "$winebed" down "$bed"' EXIT
export DISPLAY; DISPLAY=$(cat "$bed/display")
mkdir -p "$root/docs"

# shoot DPI PAGE...: starts the trainer at that DPI, saves each page, closes it.
shoot() {
  local dpi=$1; shift
  if [ "$dpi" = 96 ]; then
    "$winebed" exec "$bed" reg.exe delete "$key" /v LogPixels /f >/dev/null 2>&1 || true
  else
    "$winebed" exec "$bed" reg.exe add "$key" /v LogPixels /t REG_DWORD /d "$dpi" /f >/dev/null
  fi
  rm -rf "$run" && mkdir -p "$run"
  cp "$build/app/ravelin.exe" "$run/"
  "$winebed" exec "$bed" "$run/ravelin.exe" &
  local trainer=$! page geometry name
  for page in "$@"; do
    geometry=$("$winebed" exec "$bed" "$build/tests/windows/page_switcher.exe" "$page" | tr -d '\r')
    name=docs/page-$page.png
    [ "$dpi" = 96 ] || name=docs/page-$page-${dpi}dpi.png
    import -window root -crop "$geometry" +repage "$root/$name"
    echo "$name ($geometry)"
  done
  "$winebed" exec "$bed" "$build/tests/windows/page_switcher.exe" close
  wait "$trainer" || true
}

pages=$("$winebed" exec "$bed" "$build/tests/windows/page_switcher.exe" pages | tr -d '\r')
shoot 96 $(seq 0 $((pages - 1)))
shoot 144 ${RAVELIN_SHOT_PAGES_144:-0}
