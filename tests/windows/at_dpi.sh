#!/bin/bash
# Runs a Windows test program in the bed with the screen at another DPI:
# Wine takes its DPI from the registry value LogPixels, read when a program
# starts. The value is removed again afterwards (96 is the default), so the
# bed's other tests run at 96; ctest runs this one alone (RUN_SERIAL).
#   at_dpi.sh BED DPI PROGRAM [ARGS...]
set -euo pipefail
bed=${1:?}; dpi=${2:?}; shift 2
winebed="$(dirname "$0")/../../scripts/winebed.sh"
key='HKCU\Control Panel\Desktop'
"$winebed" exec "$bed" reg.exe add "$key" /v LogPixels /t REG_DWORD /d "$dpi" /f >/dev/null
trap '"$winebed" exec "$bed" reg.exe delete "$key" /v LogPixels /f >/dev/null 2>&1 || true' EXIT
RAVELIN_TEST_DPI=$dpi "$winebed" exec "$bed" "$@"
