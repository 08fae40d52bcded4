#!/usr/bin/env bash
# kavo on files from 10 KB (256 MB among them) to 1 GiB, in the default mode and with -L, beside
# less in one run: the file scaling table (first frame, paced keys, peak RSS),
# the line index's first window and full count beside `wc -l`, a search on a
# finished index and one started before the index is done beside grep, each
# file through a pipe to its end beside `tee | wc -l`, the first frame of a
# 1 GB file with one 100 MB line, and of a pipe. The files are made in a
# temporary directory (about 5.5 GB, removed at the end); nothing is committed.
# RUNS=n sets the rounds (default 5); SIZES="10K 1M" limits the table.
set -euo pipefail
cd "$(dirname "$0")/.."
root=$PWD
out=$root/build-bench
runs=${RUNS:-5}
sizes=${SIZES:-"10K 1M 10M 100M 256M 1G"}

cmake -S . -B "$out" -DCMAKE_BUILD_TYPE=Release -DKQ_BENCH=ON >/dev/null
cmake --build "$out" -j8 --target kavo term_bench index_bench >/dev/null

fx=$(mktemp -d "${TMPDIR:-/tmp}/kavo-files-XXXXXX")
trap 'rm -rf "$fx"' EXIT
short=$(printf '%079d' 0)           # 80-byte lines
long=$(head -c 15999 /dev/zero | tr '\0' x) # 16,000-byte lines
bytes() { numfmt --from=iec "$1"; }
# Lines repeated to `size` bytes (yes ends on the broken pipe, which is no failure).
repeat() { { yes "$1" || true; } | head -c "$2"; }
for s in $sizes; do
  repeat "$short" "$(bytes "$s")" >"$fx/short-$s"
  repeat "$long" "$(bytes "$s")" >"$fx/long-$s"
done
{ echo "the first line"; head -c 100000000 /dev/zero | tr '\0' y; echo; repeat "$short" 900M; } >"$fx/one-100M-line"
printf 'head -c 100000000 %s | exec %s -L\n' "$fx/short-1G" "$out/kavo" >"$fx/pipe.sh"
# 1 GB of UTF-8 (Cyrillic) for the text view's first frame.
repeat "$(printf '\xd0\x9c\xd0\xbe\xd1\x81\xd0\xba\xd0\xb2\xd0\xb0 \xd0\xb3\xd0\xbe\xd1\x80\xd0\xbe\xd0\xb4 %.0s' 1 2 3 4)" 1G >"$fx/utf8-1G"
[ -e "$fx/short-1G" ] || repeat "$short" 1G >"$fx/short-1G"

kavo=$out/kavo
scen=$fx/scenarios.txt
: >"$scen"
for s in $sizes; do
  for kind in short long; do
    f=$fx/$kind-$s
    {
      echo "less $kind $s | viewer | - | - | - | less $f"
      echo "kavo $kind $s | viewer | less $kind $s | - | - | $kavo $f"
      echo "kavo -L $kind $s | viewer | less $kind $s | - | - | $kavo -L $f"
    } >>"$scen"
  done
done
{
  echo "less one 100 MB line | viewer | - | - | - | less $fx/one-100M-line"
  echo "kavo -L one 100 MB line | viewer | less one 100 MB line | - | - | $kavo -L $fx/one-100M-line"
  echo "kavo -L, 100 MB pipe | viewer | - | - | - | sh $fx/pipe.sh"
  echo "less UTF-8 1G | viewer | - | - | - | less $fx/utf8-1G"
  echo "kavo -L --text UTF-8 1G | viewer | less UTF-8 1G | - | - | $kavo -L --text $fx/utf8-1G"
} >>"$scen"

mkdir -p "$fx/cwd"
{
  echo "### Files (bench/files.sh: bench/term_bench, $runs rounds)"
  echo
  "$out/term_bench" --scenarios "$scen" --runs "$runs" --cwd "$fx/cwd"
  echo
  echo "### The -L mode's line index beside wc -l (bench/index_bench, medians of $runs)"
  echo
  "$out/index_bench" --runs "$runs" "$fx"/short-* "$fx"/long-* "$fx/one-100M-line"
} | tee "$out/files.md"
