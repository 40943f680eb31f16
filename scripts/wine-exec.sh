#!/bin/bash
# CMake's cross-compiling emulator: runs a Windows test program in the
# build's Wine bed (the first argument is the bed's folder).
exec "$(dirname "$0")/winebed.sh" exec "$@"
