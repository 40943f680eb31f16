#!/bin/bash
# Times the whole CI (.ci/run) as a brand-new Debian 12 machine runs it: a
# fresh debootstrap root with none of our packages and no cached guest, a
# clean clone of HEAD in it; then a second run there, on a new clone, with
# the packages and the guest cached. Prints both times. Needs root.
#
#   scripts/ci-bare.sh [--keep]    --keep: leave the root folder (its path is printed)
#
# The root folder is a new one under /var/tmp; only its own mounts are undone
# and only it is removed. The two runs' logs stay beside it.
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
source "$root/scripts/debian-mirror.sh"
keep=0
[ "${1:-}" = --keep ] && keep=1
[ "$(id -u)" -eq 0 ] || { echo "ci-bare: needs root (debootstrap, chroot)" >&2; exit 1; }
command -v debootstrap >/dev/null || "$root/scripts/setup.sh"
suite=bookworm
mirror=$(debian_mirror "$suite")
bare=$(mktemp -d /var/tmp/ravelin-bare.XXXXXX)
say() { printf 'ci-bare: %s\n' "$*" >&2; }

mounts=(proc sys dev dev/pts dev/shm)
undo() {
  local p i
  # Whatever still runs inside (a wineserver, a guest) goes first.
  for p in /proc/[0-9]*; do
    if [ "$(readlink "$p/root" 2>/dev/null)" = "$bare" ]; then kill -9 "${p#/proc/}" 2>/dev/null || true; fi
  done
  for ((i = ${#mounts[@]} - 1; i >= 0; i--)); do
    if mountpoint -q "$bare/${mounts[i]}"; then umount -l "$bare/${mounts[i]}"; fi
  done
  if [ "$keep" -eq 1 ]; then
    say "kept $bare"
  elif ! grep -q " $bare/" /proc/mounts; then
    rm -rf --one-file-system "$bare"
  else
    say "$bare still has mounts; left in place"
  fi
}
trap undo EXIT

say "a fresh $suite root in $bare"
debootstrap "$suite" "$bare" "$mirror" >"$bare.debootstrap.log" 2>&1 ||
  { tail -20 "$bare.debootstrap.log" >&2; exit 1; }
rm -f "$bare.debootstrap.log"
# The sources a new Debian 12 machine has: the release, its updates, security.
security=$(debian_mirror "$suite-security" 2>/dev/null || echo "${mirror%/debian}/debian-security")
cat >"$bare/etc/apt/sources.list" <<SOURCES
deb $mirror $suite main
deb $mirror $suite-updates main
deb $security $suite-security main
SOURCES
cp /etc/resolv.conf "$bare/etc/resolv.conf"
mount --bind /proc "$bare/proc"
mount --bind /sys "$bare/sys"
mount --bind /dev "$bare/dev"
mount --bind /dev/pts "$bare/dev/pts"
mount -t tmpfs tmpfs "$bare/dev/shm"

# ci N: a clean clone of HEAD, its .ci/run timed into $secs; its log is kept
# beside the root folder. A failed run keeps the root folder too.
ci() {
  local t0 status
  secs=0
  rm -rf "$bare/root/ravelin"
  git clone -q "$root" "$bare/root/ravelin"
  t0=$(date +%s)
  # Each line of the log carries the seconds since the run began.
  set +e
  chroot "$bare" /usr/bin/env -i HOME=/root LANG=C.UTF-8 TERM=dumb \
    PATH=/usr/local/sbin:/usr/local/bin:/usr/sbin:/usr/bin:/sbin:/bin \
    bash -c 'cd /root/ravelin && .ci/run' </dev/null 2>&1 |
    while IFS= read -r line; do printf '%5d %s\n' $(($(date +%s) - t0)) "$line"; done >"$bare.ci-$1.log"
  status=${PIPESTATUS[0]}
  set -e
  [ "$status" -eq 0 ] || { tail -40 "$bare.ci-$1.log" >&2; say "run $1 failed ($status)"; keep=1; exit 1; }
  secs=$(($(date +%s) - t0))
}

say "run 1: bare machine"
ci 1
first=$secs
say "run 2: packages and guest cached"
ci 2
second=$secs
printf 'whole CI, bare Debian 12:    %5d s (%d min %02d s)\n' "$first" $((first / 60)) $((first % 60))
printf 'whole CI, cached guest:      %5d s (%d min %02d s)\n' "$second" $((second / 60)) $((second % 60))
echo "logs: $bare.ci-1.log $bare.ci-2.log"
