#!/usr/bin/env bash
# Builds everything with the address and undefined-behaviour sanitizers and runs every test
# but the heavy package ones (.ci/run runs those once, in build/).
set -euo pipefail
cd "$(dirname "$0")/.."
scripts/install-deps.sh
cmake -S . -B build-asan -DCMAKE_BUILD_TYPE=Debug -DKQ_SANITIZE=ON
cmake --build build-asan -j"$(nproc)"
ASAN_OPTIONS=detect_leaks=1:abort_on_error=1 UBSAN_OPTIONS=print_stacktrace=1:halt_on_error=1 \
  scripts/run-ctest.sh build-asan -LE 'package-(debian|reproducible)'
