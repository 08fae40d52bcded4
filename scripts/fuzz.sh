#!/usr/bin/env bash
# Builds the libFuzzer targets with clang and runs them all at once, each for a
# while on its corpus.
#   scripts/fuzz.sh [seconds-per-target] [target...]
# New inputs that libFuzzer finds go to build-fuzz/corpus/<target>/ (the seeds
# in tests/fuzz/corpus/<target>/ are read, never written); crashes go to
# build-fuzz/crashes/, each run's output to build-fuzz/logs/<target>.log.
# Fails when any target finds a crash, a leak or a time-out.
set -euo pipefail
cd "$(dirname "$0")/.."
seconds="${1:-60}"; shift || true
scripts/install-deps.sh
CXX=clang++ cmake -S . -B build-fuzz -DCMAKE_BUILD_TYPE=RelWithDebInfo -DKQ_FUZZ=ON >/dev/null
targets=("$@")
if [ ${#targets[@]} -eq 0 ]; then
  for src in tests/fuzz/fuzz_*.cpp; do targets+=("$(basename "$src" .cpp | sed 's/^fuzz_//')"); done
fi
cmake --build build-fuzz -j"$(nproc)" --target $(printf 'fuzz_%s ' "${targets[@]}")
mkdir -p build-fuzz/crashes build-fuzz/logs
declare -A pids
for t in "${targets[@]}"; do
  mkdir -p "build-fuzz/corpus/$t"
  build-fuzz/fuzz_"$t" -max_total_time="$seconds" -timeout=10 -print_final_stats=0 \
    -artifact_prefix="build-fuzz/crashes/$t-" "build-fuzz/corpus/$t" "tests/fuzz/corpus/$t" \
    >"build-fuzz/logs/$t.log" 2>&1 &
  pids[$t]=$!
done
status=0
for t in "${targets[@]}"; do
  if wait "${pids[$t]}"; then
    echo "== fuzz_$t: ${seconds}s, nothing found"
  else
    echo "== fuzz_$t FAILED (build-fuzz/logs/$t.log):"
    tail -n 20 "build-fuzz/logs/$t.log"
    status=1
  fi
done
exit $status
