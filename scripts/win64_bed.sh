# Sourced by the benchmark scripts: builds the targets given in the 64-bit
# Release build that the Windows tier runs, and starts a Wine bed of its own
# under it, stopped when the script exits. Sets $build and $bed.
#   source scripts/win64_bed.sh BED-NAME TARGET...
build=build/win64
cmake -S . -B "$build" -G Ninja -DCMAKE_TOOLCHAIN_FILE=cmake/mingw-x86_64.cmake \
  -DCMAKE_BUILD_TYPE=Release >/dev/null
cmake --build "$build" -j 2 --target "${@:2}"
bed="$PWD/$build/$1"
scripts/winebed.sh up "$bed"
trap 'scripts/winebed.sh down "$bed"' EXIT
