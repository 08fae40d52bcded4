#!/bin/sh
# Configures and builds the programs as a distribution does: CMAKE_BUILD_TYPE
# None, none of the project's options, no flags from the environment.
#   distribution-build.sh cmake source-dir build-dir
set -e
cmake=$1 src=$2 out=$3
unset CXXFLAGS CPPFLAGS LDFLAGS
rm -rf "$out"
if ! { "$cmake" -S "$src" -B "$out" -DCMAKE_BUILD_TYPE=None &&
  "$cmake" --build "$out" -j"$(nproc)" --target kavo quorvane; } >"$out.log" 2>&1; then
  cat "$out.log"
  exit 1
fi
