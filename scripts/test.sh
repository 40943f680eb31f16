#!/bin/bash
# Runs the tests, after installing what is missing. With no argument, every
# tier in this order, as CI does; or only the tiers named:
#   host     logic against fakes and the headless view, with the checks of
#            the sources (layers, format, the players' guide)
#   asan     the host tier under AddressSanitizer and UndefinedBehaviorSanitizer
#   i686     the build players get: its static checks (scripts/check-pe.sh,
#            scripts/check-changelog.sh), two builds from clean clones,
#            compared byte for byte, and the newest release rebuilt from its
#            commit (scripts/release.sh --check)
#   windows  the Windows tier: the 64-bit build under Wine and Xvfb
#   guest    the Windows tier on the i686 build, in an emulated machine
#            whose kernel runs 32-bit programs (tests/guest32)
# For example: scripts/test.sh host windows. docs/testing.md tells how to run
# one test.
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
cd "$root"

all_tiers=(host asan i686 windows guest)
if [ $# -eq 0 ]; then
  tiers=("${all_tiers[@]}")
else
  tiers=("$@")
  for tier in "${tiers[@]}"; do
    case " ${all_tiers[*]} " in
      *" $tier "*) ;;
      *)
        echo "usage: scripts/test.sh [host|asan|i686|windows|guest]..." >&2
        exit 2
        ;;
    esac
  done
fi
wants() { case " ${tiers[*]} " in *" $1 "*) return 0 ;; esac; return 1; }

# The guest tier builds its machine with debootstrap and chroot, which need
# root itself (sudo does not reach them): refused now, not after the other
# tiers have run.
if wants guest && [ "$(id -u)" -ne 0 ]; then
  echo "test: the guest tier needs root (docs/testing.md#who-needs-root); run it as root," >&2
  echo "test: or name the other tiers: scripts/test.sh host asan i686 windows" >&2
  exit 2
fi

scripts/setup.sh
jobs=$(nproc)
mkdir -p build

guest_build=""
if wants guest && [ ${#tiers[@]} -gt 1 ]; then
  # The emulated guest is built (or found cached) while the other tiers run:
  # most of its first build is waiting for packages, not for the CPU. Its own
  # process group, so that an early end of this script stops all of it.
  setsid tests/guest32/run.sh build >build/guest32-build.log 2>&1 &
  guest_build=$!
  trap 'kill -- -"$guest_build" 2>/dev/null || true' EXIT
fi

# The i686 build carries the Windows tier for the guest, with the guest's
# longer deadlines; here only its static checks run (labelled host): this
# machine's kernel runs nothing 32-bit.
build_i686() {
  source tests/guest32/guest.conf
  cmake -S . -B build/win -G Ninja -DCMAKE_TOOLCHAIN_FILE=cmake/mingw-i686.cmake \
    -DCMAKE_BUILD_TYPE=Release -DRAVELIN_WINE_TESTS=ON \
    -DRAVELIN_DEADLINE_SCALE="$GUEST_DEADLINE_SCALE" >/dev/null
  cmake --build build/win -j "$jobs"
}

if wants host; then
  echo "== host tier"
  cmake -S . -B build/host -G Ninja -DCMAKE_BUILD_TYPE=Debug >/dev/null
  cmake --build build/host -j "$jobs"
  ctest --test-dir build/host --output-on-failure -j "$jobs"
fi

if wants asan; then
  echo "== host tier under AddressSanitizer and UndefinedBehaviorSanitizer"
  cmake -S . -B build/host-asan -G Ninja -DCMAKE_BUILD_TYPE=Debug -DRAVELIN_SANITIZE=ON >/dev/null
  cmake --build build/host-asan -j "$jobs"
  ctest --test-dir build/host-asan --output-on-failure -j "$jobs"
fi

if wants i686; then
  echo "== i686 build (what players run), with its Windows tier for the guest"
  build_i686
  ctest --test-dir build/win --output-on-failure -L host
  echo "== the i686 build is reproducible (two clean clones of HEAD, built and compared)"
  scripts/check-reproducible.sh 2
  echo "== the newest release, rebuilt from the commit its changelog entry names, has the entry's SHA-256"
  scripts/release.sh --check 2
fi

if wants windows; then
  echo "== Windows tier (64-bit build of the same sources under Wine)"
  cmake -S . -B build/win64 -G Ninja -DCMAKE_TOOLCHAIN_FILE=cmake/mingw-x86_64.cmake \
    -DCMAKE_BUILD_TYPE=Release >/dev/null
  cmake --build build/win64 -j "$jobs"
  ctest --test-dir build/win64 --output-on-failure
fi

if wants guest; then
  echo "== Windows tier on the i686 build, in an emulated 32-bit-capable guest"
  wants i686 || build_i686
  if [ -n "$guest_build" ]; then
    status=0
    wait "$guest_build" || status=$?
    cat build/guest32-build.log
    [ "$status" -eq 0 ] || { echo "test: the guest could not be built" >&2; exit 1; }
  else
    tests/guest32/run.sh build
  fi
  tests/guest32/run.sh test build/win -LE host
fi
