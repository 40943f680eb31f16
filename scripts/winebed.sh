#!/bin/bash
# A headless Wine test bed under one folder: its own 64-bit prefix with the
# CJK font substitutes and a registry virtual desktop, and its own Xvfb when
# no display is given.
#   winebed.sh up DIR     create (once) and start; writes DIR/env
#   winebed.sh down DIR   stop what "up" started, and only that
#   winebed.sh exec DIR PROGRAM [ARGS...]   run a Windows program in the bed
#   winebed.sh trace DIR FILE   start the bed's server again, writing every
#                               request it serves to FILE ("down" stops it)
set -euo pipefail
cmd=${1:?usage: winebed.sh up|down|exec DIR ...}
WB=$(mkdir -p "${2:?}" && cd "$2" && pwd)
shift 2

bed_env() {
  # 64-bit Wine runs on every x86_64 kernel; winemenubuilder only costs time here.
  export WINEARCH=win64 WINEPREFIX="$WB/pfx" WINEDEBUG=-all
  export WINEDLLOVERRIDES="mscoree,mshtml=;winemenubuilder.exe=d"
  # The 64-bit loader and server by path: Debian's "wine" script would pick
  # the 32-bit loader whenever wine32 happens to be installed.
  export WINELOADER=/usr/lib/wine/wine64
  WINESERVER=/usr/lib/wine/wineserver64
  # The same LANG for wineboot and every run: a change makes Wine rewrite font defaults.
  export LANG=C.UTF-8
  if [ -f "$WB/display" ]; then export DISPLAY; DISPLAY=$(cat "$WB/display"); fi
}

case "$cmd" in
up)
  bed_env
  if [ -z "${DISPLAY:-}" ] || [ -n "${WINEBED_OWN_X:-}" ]; then
    # Xvfb picks a free display number itself and writes it to fd 3.
    rm -f "$WB/display.num"
    setsid Xvfb -displayfd 3 -screen 0 1024x768x24 -nolisten tcp \
      </dev/null >"$WB/xvfb.log" 2>&1 3>"$WB/display.num" &
    echo $! >"$WB/xvfb.pid"
    for _ in $(seq 100); do [ -s "$WB/display.num" ] && break; sleep 0.1; done
    num=$(tr -dc 0-9 <"$WB/display.num")
    [ -n "$num" ] || { echo "winebed: Xvfb did not start" >&2; exit 1; }
    echo ":$num" >"$WB/display"
    export DISPLAY=":$num"
  else
    echo "$DISPLAY" >"$WB/display"
  fi
  if [ ! -f "$WINEPREFIX/system.reg" ] && [ -f "${WINEBED_TEMPLATE:-/nonexistent}/system.reg" ]; then
    # A ready prefix (made by an earlier "up") saves the slow first boot.
    cp -a "$WINEBED_TEMPLATE" "$WINEPREFIX"
  fi
  if [ ! -f "$WINEPREFIX/system.reg" ]; then
    "$WINELOADER" wineboot.exe -i >"$WB/wineboot.log" 2>&1
    { printf '\xff\xfe'; iconv -f UTF-8 -t UTF-16LE <<'REG'; } >"$WB/bed.reg"
Windows Registry Editor Version 5.00

[HKEY_LOCAL_MACHINE\Software\Microsoft\Windows NT\CurrentVersion\FontSubstitutes]
"楷体"="AR PL UKai CN"
"楷体_GB2312"="AR PL UKai CN"
"KaiTi"="AR PL UKai CN"
"KaiTi_GB2312"="AR PL UKai CN"
"宋体"="AR PL UMing CN"
"新宋体"="AR PL UMing CN"
"SimSun"="AR PL UMing CN"
"NSimSun"="AR PL UMing CN"

[HKEY_CURRENT_USER\Software\Wine\Explorer]
"Desktop"="bed"

[HKEY_CURRENT_USER\Software\Wine\Explorer\Desktops]
"bed"="1024x768"
REG
    "$WINELOADER" regedit.exe /S "$WB/bed.reg"
    "$WINESERVER" -w  # let the first-boot helpers finish once, not in every test
  fi
  # One persistent server for the whole run, started here with its output
  # detached: a server started by a test program would hold that program's
  # output pipe open (and ctest waiting) until it exits. The first program
  # also starts the session's helpers (desktop, services); do that here too.
  "$WINESERVER" -p </dev/null >/dev/null 2>&1 || true
  "$WINELOADER" cmd.exe /c exit 0 </dev/null >/dev/null 2>&1 || true
  ;;
down)
  bed_env
  "$WINESERVER" -k 2>/dev/null || true
  if [ -f "$WB/xvfb.pid" ]; then
    kill "$(cat "$WB/xvfb.pid")" 2>/dev/null || true
    rm -f "$WB/xvfb.pid" "$WB/display"
  fi
  ;;
exec)
  bed_env
  exec "$WINELOADER" "$@"
  ;;
trace)
  bed_env
  "$WINESERVER" -k 2>/dev/null || true
  "$WINESERVER" -w 2>/dev/null || true
  # Without -f the server returns once it listens; its trace goes to stderr.
  "$WINESERVER" -p -d1 </dev/null >/dev/null 2>"${1:?usage: winebed.sh trace DIR FILE}"
  "$WINELOADER" cmd.exe /c exit 0 </dev/null >/dev/null 2>&1 || true
  ;;
*)
  echo "winebed: unknown command $cmd" >&2
  exit 2
  ;;
esac
