#!/bin/bash
# Runs every test: installs what is missing, then the host tier (plain and
# under ASan+UBSan), the i686 release build players get (checked for system
# DLL imports only, its resources and exports; scripts/check-pe.sh; and
# built twice from clean clones to the same bytes: check-reproducible.sh), the
# Windows tier under Wine on the 64-bit build, and the same tier on the i686
# build inside an emulated machine whose kernel runs 32-bit programs.
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
cd "$root"
scripts/setup.sh
jobs=$(nproc)

# The emulated guest is built (or found cached) meanwhile: most of its first
# build is waiting for packages, not for the CPU.
mkdir -p build
# Its own process group, so that an early end of this script stops all of it.
setsid tests/guest32/run.sh build >build/guest32-build.log 2>&1 &
guest_build=$!
trap 'kill -- -"$guest_build" 2>/dev/null || true' EXIT

echo "== host tier"
cmake -S . -B build/host -G Ninja -DCMAKE_BUILD_TYPE=Debug >/dev/null
cmake --build build/host -j "$jobs"
ctest --test-dir build/host --output-on-failure -j "$jobs"

echo "== host tier under AddressSanitizer and UndefinedBehaviorSanitizer"
cmake -S . -B build/host-asan -G Ninja -DCMAKE_BUILD_TYPE=Debug -DRAVELIN_SANITIZE=ON >/dev/null
cmake --build build/host-asan -j "$jobs"
ctest --test-dir build/host-asan --output-on-failure -j "$jobs"

echo "== i686 build (what players run), with its Windows tier for the guest"
source tests/guest32/guest.conf
cmake -S . -B build/win -G Ninja -DCMAKE_TOOLCHAIN_FILE=cmake/mingw-i686.cmake \
  -DCMAKE_BUILD_TYPE=Release -DRAVELIN_WINE_TESTS=ON \
  -DRAVELIN_DEADLINE_SCALE="$GUEST_DEADLINE_SCALE" >/dev/null
cmake --build build/win -j "$jobs"
# Here only its static checks: this machine's kernel runs nothing 32-bit.
ctest --test-dir build/win --output-on-failure -L host

echo "== the i686 build is reproducible (two clean clones of HEAD, built and compared)"
scripts/check-reproducible.sh 2

echo "== Windows tier (64-bit build of the same sources under Wine)"
cmake -S . -B build/win64 -G Ninja -DCMAKE_TOOLCHAIN_FILE=cmake/mingw-x86_64.cmake \
  -DCMAKE_BUILD_TYPE=Release >/dev/null
cmake --build build/win64 -j "$jobs"
ctest --test-dir build/win64 --output-on-failure

echo "== Windows tier on the i686 build, in an emulated 32-bit-capable guest"
status=0
wait "$guest_build" || status=$?
cat build/guest32-build.log
[ "$status" -eq 0 ] || { echo "test: the guest could not be built" >&2; exit 1; }
tests/guest32/run.sh test build/win -LE host
