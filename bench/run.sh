#!/usr/bin/env bash
# Builds the programs and the benchmarks in build-bench/ (Release), writes the
# fixtures, runs the pseudo-terminal benchmark against the peers and the loader
# and listing benchmarks, and prints the tables (also kept in build-bench/results.md).
# RUNS=n sets the rounds (at least 5 for a figure worth quoting); DUMP=1 keeps the
# bytes of the first round in build-bench/dump/ for a look at what goes out;
# FOLLOW_IDLE=s the seconds kavo's F and tail -f sit idle in each follow round (10).
set -euo pipefail
cd "$(dirname "$0")/.."
root=$PWD
out=$root/build-bench
runs=${RUNS:-5}

# The peers come from Debian.
missing=()
for p in less nnn dialog; do command -v "$p" >/dev/null || missing+=("$p"); done
if [ ${#missing[@]} -gt 0 ]; then
  if [ "$(id -u)" -eq 0 ]; then
    DEBIAN_FRONTEND=noninteractive apt-get install -y -qq "${missing[@]}" >/dev/null ||
      { apt-get update -qq && DEBIAN_FRONTEND=noninteractive apt-get install -y -qq "${missing[@]}" >/dev/null; }
  else
    echo "missing peers: ${missing[*]} (their rows will show n/a)" >&2
  fi
fi

cmake -S . -B "$out" -DCMAKE_BUILD_TYPE=Release -DKQ_BENCH=ON >/dev/null
targets=(make_fixtures term_bench follow_bench)
available=$(cmake --build "$out" --target help)
for t in kavo quorvane loader_bench search_bench text_bench wrap_bench listing_bench; do
  grep -q "^\.\.\. $t\$" <<<"$available" && targets+=("$t")
done
cmake --build "$out" -j8 --target "${targets[@]}" >/dev/null

fx=$out/fixtures
"$out/make_fixtures" "$fx" >&2
scratch=$out/scratch # working directory of the programs: result files land here
rm -rf "$scratch" && mkdir -p "$scratch"

# UTF-8 text for the text view: numbered lines of Cyrillic and of CJK words,
# 10,000 of them, which the default mode holds whole (it cuts these at about 16,000).
seq 1 10000 | sed 's/$/ \xd0\x9c\xd0\xbe\xd1\x81\xd0\xba\xd0\xb2\xd0\xb0 \xd0\xb3\xd0\xbe\xd1\x80\xd0\xbe\xd0\xb4 \xd0\xba\xd0\xbd\xd0\xb8\xd0\xb3\xd0\xb0 \xd0\xb8 \xd0\xb4\xd0\xbe\xd0\xbc \xd0\xbd\xd0\xb0 \xd1\x80\xd0\xb5\xd0\xba\xd0\xb5 \xd0\xb2 \xd0\xbb\xd0\xb5\xd1\x81\xd1\x83/' >"$fx/cyrillic.txt"
seq 1 10000 | sed 's/$/ \xe6\x97\xa5\xe6\x9c\xac\xe8\xaa\x9e\xe3\x81\xae\xe6\x96\x87\xe7\xab\xa0\xe3\x81\xa8\xe6\x9d\xb1\xe4\xba\xac\xe3\x81\xae\xe5\xa4\xa7\xe5\xad\xa6\xe3\x81\xa8\xe5\xb1\xb1\xe3\x81\xa8\xe5\xb7\x9d/' >"$fx/cjk.txt"

kavo=$out/kavo
quorvane=$out/quorvane
cat >"$out/scenarios.txt" <<EOF
# name | kind | peer | setup keys | frame text | command | screen checks | size
# kavo's status line shows the first line's number: 2000 Down, 100 Down, then
# 100 pages, each one line less than the window holds (22 lines, 4 in hex, 15 in
# the framed window, 47 with --fit on 200x50).
cat (one screenful) | once | - | - | - | cat $fx/screen.txt
less | viewer | - | - | - | less $fx/text.txt
kavo text | viewer | less | - | - | $kavo $fx/text.txt | burst=R2001 down=R2101 pgdn=R4301
kavo hex (F3) | viewer | less | F3 | - | $kavo $fx/text.txt | burst=R2001 down=R2101 pgdn=R2501
kavo -W2,5,18,60 | viewer | less | - | - | $kavo -W2,5,18,60 $fx/text.txt | burst=R2001 down=R2101 pgdn=R3601
kavo --text | viewer | kavo text | - | - | $kavo --text $fx/text.txt | burst=R2001 down=R2101 pgdn=R4301
less, Cyrillic | viewer | - | - | - | less $fx/cyrillic.txt
kavo --text, Cyrillic | viewer | less, Cyrillic | - | - | $kavo --text $fx/cyrillic.txt | burst=R2001 down=R2101 pgdn=R4301
less, CJK | viewer | - | - | - | less $fx/cjk.txt
kavo --text, CJK | viewer | less, CJK | - | - | $kavo --text $fx/cjk.txt | burst=R2001 down=R2101 pgdn=R4301
nnn -p - | selector | - | - | 1/2016 | nnn -p - $fx/dir2000
dialog --fselect | selector | - | \t \t \t \t | - | dialog --fselect $fx/dir2000/ 20 70
quorvane | selector | nnn -p - | - | - | $quorvane $fx/dir2000/*.*
nnn -p -, numbered names | selector | - | - | 1/2000 | nnn -p - $fx/num2000
quorvane, numbered names | selector | nnn -p -, numbered names | - | - | $quorvane $fx/num2000/*.*
less 200x50 | viewer | - | - | - | less $fx/text.txt | - | 200x50
kavo --fit 200x50 | viewer | less 200x50 | - | - | $kavo --fit $fx/text.txt | burst=R2001 down=R2101 pgdn=R6801 | 200x50
quorvane --fit 200x50 | selector | - | - | - | $quorvane --fit $fx/dir2000/*.* 2 2 45 12 | - | 200x50
EOF
# Search hits k lines apart (hitsK.txt: every k-th line begins with XQJZ): the
# first search from the top, then the repeat key finds each next one: kavo's
# status line then shows the 101st match's line.
for k in 3 5 8 11 15 20; do
  echo "less, hits $k apart | hits:n | - | / X Q J Z \\r | - | less $fx/hits$k.txt"
  echo "kavo, hits $k apart | hits:N | less, hits $k apart | / X Q J Z \\r | - | $kavo $fx/hits$k.txt | hits=R$((k * 101))"
done >>"$out/scenarios.txt"
# The directory scaling table: first frame, CPU and memory of both selectors
# (start rows). nnn's frame is done once its status line counts the entries
# (it reads a large directory after its first bytes); past 2,048 entries
# quorvane stops at its too-many warning on the way to the list, and the key
# that answers it goes in as soon as it shows.
for n in 100 500 2000 5000 10000 20000 50000; do
  answer=-
  [ "$n" -gt 2000 ] && answer='Press Any key=>Enter'
  echo "nnn -p -, dir$n | start | - | - | 1/$((n + 16)) | nnn -p - $fx/dir$n"
  echo "quorvane, dir$n | start | nnn -p -, dir$n | - | $answer | $quorvane $fx/dir$n/*.*"
done >>"$out/scenarios.txt"

dumpArgs=()
[ "${DUMP:-0}" = 1 ] && dumpArgs=(--dump "$out/dump")
{
  echo "### Terminal (bench/term_bench, $runs rounds)"
  echo
  "$out/term_bench" --scenarios "$out/scenarios.txt" --runs "$runs" --cwd "$scratch" "${dumpArgs[@]}"
  echo
  echo "### Following a file (bench/follow_bench, $runs rounds of 30 lines each, kavo then tail -f)"
  echo
  echo '```'
  for ((i = 0; i < runs; ++i)); do "$out/follow_bench" "$kavo" 30 "${FOLLOW_IDLE:-10}"; done
  echo '```'
  for b in loader_bench search_bench text_bench wrap_bench listing_bench; do
    [ -x "$out/$b" ] || continue
    echo
    echo "### ${b%_bench} (bench/$b, Google Benchmark: medians of $runs interleaved repetitions)"
    echo
    "$out/$b" --fixtures="$fx" --benchmark_repetitions="$runs" --benchmark_enable_random_interleaving=true \
      2>"$out/$b.log"
  done
} | tee "$out/results.md"
