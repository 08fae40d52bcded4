#!/usr/bin/env bash
# quorvane --filter over 200,000 names beside fzf fed by find, and nnn, in one
# pseudo-terminal run (bench/term_bench: first frame, CPU, peak RSS), then the
# in-process cost of each filter key (bench/filter_bench). Measures only: a frame
# is done when the names are on it (fzf counting them all, nnn its status,
# quorvane its first page).
#   RUNS=n bench/filter.sh
set -euo pipefail
cd "$(dirname "$0")/.."
root=$PWD
out=$root/build-bench
runs=${RUNS:-5}
for p in fzf nnn; do command -v "$p" >/dev/null || echo "missing peer: $p (its row will show n/a)" >&2; done
cmake -S . -B "$out" -DCMAKE_BUILD_TYPE=Release -DKQ_BENCH=ON >/dev/null
cmake --build "$out" -j8 --target quorvane term_bench filter_bench >/dev/null
fx=$out/fixtures
mkdir -p "$fx"
# filter_bench makes dir200000 (200,000 files and 16 directories) when missing.
"$out/filter_bench" --fixtures="$fx" --benchmark_repetitions="$runs" >"$out/filter_bench.md" 2>/dev/null
dir=$fx/dir200000
# fzf reads find's names as they come; its frame is done once it counts them all.
cat >"$out/fzf-find.sh" <<EOS
#!/bin/sh
find "$dir" -mindepth 1 | exec fzf
EOS
chmod +x "$out/fzf-find.sh"
scratch=$out/scratch
rm -rf "$scratch" && mkdir -p "$scratch"
cat >"$out/filter-scenarios.txt" <<EOF2
fzf, find, dir200000 | start | - | - | 200016/200016 | $out/fzf-find.sh
nnn -p -, dir200000 | start | - | - | 1/200016 | nnn -p - $dir
quorvane --filter, dir200000 | start | fzf, find, dir200000 | - | <KEY-IT-IN> | $out/quorvane --filter $dir/*.*
EOF2
{
  echo "### --filter over 200,000 names (bench/term_bench, $runs rounds)"
  echo
  "$out/term_bench" --scenarios "$out/filter-scenarios.txt" --runs "$runs" --cwd "$scratch"
  echo
  echo "### Each filter key (bench/filter_bench, medians of $runs repetitions)"
  echo
  cat "$out/filter_bench.md"
} | tee "$out/filter-results.md"
