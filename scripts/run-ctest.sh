#!/usr/bin/env bash
# Runs every test of a build tree with ctest; the log keeps what needs
# reading (each failure with its output, the skipped tests, the summary) and
# leaves out the two lines of every test that passed. The whole log is
# ctest's own, in <build>/Testing/Temporary/LastTest.log.
#   scripts/run-ctest.sh <build-dir> [more ctest arguments]
set -euo pipefail
dir=$1
shift
ctest --test-dir "$dir" --output-on-failure -j"$(nproc)" "$@" |
  grep --line-buffered -v -E '^ +Start +[0-9]+: |^ *[0-9]+/[0-9]+ Test +#[0-9]+: .* Passed +[0-9.]+ sec$'
