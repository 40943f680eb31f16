#!/bin/bash
# A 32-bit-capable machine for the players' i686 build: a Debian 12 amd64
# guest (its kernel runs 32-bit programs) under qemu-system-x86_64 with
# software emulation, with Wine's 32- and 64-bit loaders, Xvfb, xdotool and
# CJK fonts. The guest is built once and cached outside the clone, keyed by
# this folder's recipe (and its image by the init and the Wine bed script it
# carries too); each run boots a
# throw-away overlay of it plus a job disk that carries the build in (at the
# path it has here) and the results out.
#
#   run.sh build                        build the guest, or find it cached
#   run.sh test BUILD [CTEST ARGS...]   the Windows tier of the i686 BUILD
#   run.sh shot BUILD OUT.png           ravelin.exe beside the stand-in: a screenshot
#   run.sh stress BUILD TOGGLES         the cheat stress of the i686 BUILD
#   run.sh check BUILD                  fails unless BUILD's programs are PE32 (i386)
#
# Needs root (debootstrap, chroot). Cache: $RAVELIN_GUEST_CACHE, by default
# /var/cache/ravelin-guest32. The exit status is the job's.
set -euo pipefail
here=$(cd "$(dirname "$0")" && pwd)
root=$(cd "$here/../.." && pwd)
source "$here/guest.conf"
cache=${RAVELIN_GUEST_CACHE:-/var/cache/ravelin-guest32}
# Two levels: the root folder, keyed by the recipe alone (the slow part:
# packages), and the disk image made from it, keyed also by the files of
# ours it carries (a new init or bed script costs an image and a first boot).
root_key=$(sha256sum <"$here/recipe.sh" | cut -c1-16)
key=$( (echo "$root_key"; cat "$here/init" "$root/scripts/winebed.sh") | sha256sum | cut -c1-16)
rootdir=$cache/root-$root_key
guest=$cache/guest-$key
suite=bookworm

say() { printf 'guest32: %s\n' "$*" >&2; }

# The job disk of a run: job.sh, where (the tree's path here), tree/ and out/.
job=
cleanup() { [ -z "$job" ] || rm -rf "$job" "$job".*; }
trap cleanup EXIT
trap 'exit 143' TERM INT HUP
now() { date +%s; }

# The Debian mirror this machine's apt uses; no host is named in any file.
source "$root/scripts/debian-mirror.sh"
mirror() { debian_mirror "$suite"; }

# boot DISK [JOB-DISK]: the serial console on stdout; ends when the guest powers off.
boot() {
  local disks=(-drive "file=$1,if=virtio,format=${1##*.}")
  [ -z "${2:-}" ] || disks+=(-drive "file=$2,if=virtio,format=raw")
  # smap=off: with SMAP the emulated CPU faults the 32-bit return path of
  # Wine's system calls, and the guest kernel kills every 32-bit process.
  timeout --kill-after=30 "${GUEST_TIME_LIMIT:-5400}" \
    qemu-system-x86_64 -machine q35 -accel tcg,thread=multi -cpu max,smap=off \
    -smp "$GUEST_CPUS" -m "$GUEST_MEMORY_MB" -kernel "$guest/vmlinuz" -initrd "$guest/initrd.img" \
    -append "root=/dev/vda rw console=ttyS0 quiet loglevel=3 panic=-1 init=/opt/ravelin/init" \
    "${disks[@]}" -nic none -display none -monitor none -serial stdio -no-reboot </dev/null
}

# The host's /proc, /sys and /dev, bound into the root folder only while
# its packages install: never left there, never deleted through.
unbind() {
  local d
  for d in dev sys proc; do
    if mountpoint -q "$rootdir/$d"; then umount -l "$rootdir/$d"; fi
  done
}

build_root() {
  [ -f "$rootdir.ready" ] && return 0
  local r=$rootdir t0 d m
  t0=$(now)
  unbind
  rm -rf --one-file-system "$r"
  m=$(mirror)
  say "debootstrap $suite (amd64, minbase)"
  debootstrap --arch=amd64 --variant=minbase "$suite" "$r" "$m" >"$r.log" 2>&1 ||
    { tail -20 "$r.log" >&2; exit 1; }
  # The guest's apt reads the same sources and settings as this machine's.
  if ls /etc/apt/sources.list.d/*.sources >/dev/null 2>&1; then
    cp /etc/apt/sources.list.d/*.sources "$r/etc/apt/sources.list.d/"
    rm -f "$r/etc/apt/sources.list"
  fi
  cp /etc/apt/apt.conf.d/* "$r/etc/apt/apt.conf.d/" 2>/dev/null || true
  printf 'APT::Install-Recommends "false";\nAPT::Install-Suggests "false";\n' >"$r/etc/apt/apt.conf.d/90guest32"
  cp /etc/resolv.conf "$r/etc/resolv.conf"
  cp "$here/recipe.sh" "$r/recipe.sh"
  trap 'unbind; cleanup' EXIT
  for d in proc sys dev; do mount --bind "/$d" "$r/$d"; done
  say "installing the recipe's packages"
  local status=0
  chroot "$r" bash /recipe.sh >>"$r.log" 2>&1 </dev/null || status=$?
  unbind
  trap cleanup EXIT
  [ "$status" -eq 0 ] || { tail -30 "$r.log" >&2; say "the recipe failed"; exit 1; }
  rm -f "$r/recipe.sh"
  echo "built in $(($(now) - t0)) s" >"$rootdir.ready"
  say "root folder ready in $(($(now) - t0)) s"
}

build() {
  [ -f "$guest/ready" ] && return 0
  mkdir -p "$cache"
  exec 8>"$cache/lock"
  flock 8
  [ -f "$guest/ready" ] && return 0
  local t0 r=$rootdir
  t0=$(now)
  build_root
  rm -rf "$guest"
  mkdir -p "$guest" "$r/opt/ravelin"
  install -m 755 "$here/init" "$r/opt/ravelin/init"
  install -m 755 "$root/scripts/winebed.sh" "$r/opt/ravelin/winebed.sh"
  cp "$(ls "$r"/boot/vmlinuz-* | sort -V | tail -1)" "$guest/vmlinuz"
  cp "$(ls "$r"/boot/initrd.img-* | sort -V | tail -1)" "$guest/initrd.img"
  truncate -s 8G "$guest/base.raw"
  mke2fs -q -t ext4 -L guest32 -d "$r" "$guest/base.raw"
  say "first boot: the Wine prefix (slow under emulation)"
  boot "$guest/base.raw" | tee "$guest/setup.log" | grep --line-buffered '^guest32:' >&2 || true
  grep -q 'guest32: SETUP-OK' "$guest/setup.log" || { say "the first boot failed: $guest/setup.log"; exit 1; }
  # Only the current root folder and image are kept.
  find "$cache" -mindepth 1 -maxdepth 1 ! -name "root-$root_key*" ! -name "guest-$key" ! -name lock \
    -exec rm -rf {} +
  echo "built in $(($(now) - t0)) s" >"$guest/ready"
  say "guest $key built in $(($(now) - t0)) s"
}


# stage BUILD: the build folder's programs and ctest files, and the scripts
# its tests call, under the same relative paths as here.
stage() {
  local build=$1 rel
  rel=$(realpath --relative-to="$root" "$build")
  mkdir -p "$job/tree/$rel" "$job/out"
  echo "$root" >"$job/where"
  tar -C "$root" -cf - scripts tests | tar -C "$job/tree" -xf -
  tar -C "$build" --exclude=CMakeFiles --exclude='*.obj' --exclude='*.a' --exclude=googletest \
    --exclude='winebed*' --exclude='*-bed' --exclude=.ninja_deps --exclude=.ninja_log \
    --exclude=Testing -cf - . | tar -C "$job/tree/$rel" -xf -
}

# run_job: boots the guest on an overlay with the job disk; prints the
# console; returns the job's exit status.
run_job() {
  local size overlay status
  size=$(($(du -sm "$job" | cut -f1) + 2048))
  truncate -s "${size}M" "$job.raw"
  mke2fs -q -t ext4 -L job -d "$job" "$job.raw"
  overlay=$job.qcow2
  qemu-img create -q -f qcow2 -F raw -b "$guest/base.raw" "$overlay"
  boot "$overlay" "$job.raw" | tee "$job.console" || true
  rm -f "$overlay"
  rm -rf "$job/out"
  debugfs -R "rdump /out $job" "$job.raw" >/dev/null 2>&1 || true
  rm -f "$job.raw"
  status=$(sed -n 's/^guest32: EXIT \([0-9]*\).*/\1/p' "$job.console" | tail -1)
  [ -n "$status" ] || { say "the guest ended without finishing its job"; return 1; }
  return "$status"
}

# Refuses anything but PE32 (i386) programs: this tier is the players' build.
check_pe32() {
  local f bad=0
  for f in "$@"; do
    if ! file -b "$f" | grep -q '^PE32 executable.*Intel 80386'; then
      say "not a PE32 i386 program: $f ($(file -b "$f"))"
      bad=1
    fi
  done
  return "$bad"
}

job_header() {
  cat <<JOB
set -u
export LANG=C.UTF-8 WINEBED_TEMPLATE=/var/lib/ravelin/bed/pfx RAVELIN_DEADLINE_SCALE=$GUEST_DEADLINE_SCALE
cd "$root"
JOB
}

# new_job BUILD: checks the build's programs, builds the guest if need be,
# and stages a job disk for it.
new_job() {
  # shellcheck disable=SC2046
  check_pe32 $(programs_of "$1")
  build
  job=$(mktemp -d "${TMPDIR:-/tmp}/guest32-job.XXXXXX")
  stage "$1"
}

# The programs of a build that the guest runs.
programs_of() {
  local b=$1
  echo "$b/app/ravelin.exe" "$b/app/SkinH_EL.dll" "$b/standin/standin.exe"
  ls "$b"/tests/windows/*.exe "$b"/tests/windows/*.dll 2>/dev/null || true
}

cmd=${1:-}
case "$cmd" in
build)
  build
  ;;
check)
  # shellcheck disable=SC2046
  check_pe32 $(programs_of "${2:?usage: run.sh check BUILD}")
  ;;
test)
  build_dir=$(realpath "${2:?usage: run.sh test BUILD [CTEST ARGS...]}")
  shift 2
  new_job "$build_dir"
  {
    job_header
    # through a pipe: ctest colours its output on the serial console otherwise
    printf 'ctest --test-dir %q --output-on-failure' "$build_dir"
    printf ' %q' "$@"
    printf ' | cat\nstatus=${PIPESTATUS[0]}\ncp %q/Testing/Temporary/LastTest.log /job/out/ 2>/dev/null\nexit $status\n' \
      "$build_dir"
  } >"$job/job.sh"
  status=0
  run_job || status=$?
  mkdir -p "$build_dir/Testing/Temporary"
  cp "$job/out/LastTest.log" "$build_dir/Testing/Temporary/LastTest-guest32.log" 2>/dev/null || true
  exit "$status"
  ;;
shot)
  build_dir=$(realpath "${2:?usage: run.sh shot BUILD OUT.png}")
  out=$(realpath "${3:?usage: run.sh shot BUILD OUT.png}")
  new_job "$build_dir"
  {
    job_header
    cat <<JOB
bed=$build_dir/guest-run-bed
run=$build_dir/guest-run
mkdir -p "\$run"
cp "$build_dir/app/ravelin.exe" "$build_dir/standin/standin.exe" "\$run/"
scripts/winebed.sh up "\$bed" || exit 1
export DISPLAY=\$(cat "\$bed/display")
(cd "\$run" && exec "$root/scripts/winebed.sh" exec "\$bed" standin.exe --at=0,0) >/dev/null 2>&1 &
(cd "\$run" && exec "$root/scripts/winebed.sh" exec "\$bed" ravelin.exe) >/dev/null 2>&1 &
for _ in \$(seq 300); do
  tree=\$(xwininfo -root -tree 2>/dev/null)
  if grep -q "Stand-in game" <<<"\$tree" && grep -q "Ravelin" <<<"\$tree"; then break; fi
  sleep 1
done
sleep 20  # a few monitor cycles: the trainer shows the game's values
for p in \$(pgrep -f 'standin.exe|ravelin.exe'); do
  # 01 is a 32-bit program, 02 a 64-bit one
  echo "guest32: \$(tr '\\0' ' ' </proc/\$p/cmdline | cut -c1-60) ELF class \$(od -An -tx1 -j4 -N1 /proc/\$p/exe | tr -d ' ')"
done
echo "guest32: prefix \$(grep -m1 '^#arch' "\$bed/pfx/system.reg")"
xwd -root -silent -out /job/out/screen.xwd
status=\$?
scripts/winebed.sh down "\$bed"
exit \$status
JOB
  } >"$job/job.sh"
  status=0
  run_job || status=$?
  if [ -s "$job/out/screen.xwd" ]; then
    convert "xwd:$job/out/screen.xwd" "$out"
    say "screenshot saved to $out"
  fi
  exit "$status"
  ;;
stress)
  build_dir=$(realpath "${2:?usage: run.sh stress BUILD TOGGLES}")
  toggles=${3:?usage: run.sh stress BUILD TOGGLES}
  new_job "$build_dir"
  {
    job_header
    cat <<JOB
bed=$build_dir/guest-stress-bed
scripts/winebed.sh up "\$bed" || exit 1
RAVELIN_STRESS_TOGGLES=$toggles scripts/winebed.sh exec "\$bed" \
  "$build_dir/tests/windows/cheats_e2e_test.exe" --gtest_filter='*SurvivesRandomSwitching*' \
  >/job/out/stress.log 2>&1
status=\$?
scripts/winebed.sh down "\$bed"
grep -E '^set [0-9]+:|^\[  (PASSED|FAILED) ' /job/out/stress.log
exit \$status
JOB
  } >"$job/job.sh"
  status=0
  run_job || status=$?
  cp "$job/out/stress.log" "$build_dir/guest-stress.log" 2>/dev/null || true
  exit "$status"
  ;;
*)
  sed -n '10,15p' "$0" >&2
  exit 2
  ;;
esac
