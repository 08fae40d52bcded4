#!/usr/bin/env bash
# Makes the screen captures in docs/captures/ with the end-to-end harness
# (tests/e2e/capture.cpp) and pastes them into README.md between its
# "<!-- capture: NAME -->" and "<!-- end capture -->" lines.
set -euo pipefail
root="$(cd "$(dirname "$0")/.." && pwd)"
build="$root/build"
cmake -S "$root" -B "$build" >/dev/null
cmake --build "$build" -j8 --target kavo quorvane e2e_capture >/dev/null
capture="$build/tests/e2e/e2e_capture"
out="$root/docs/captures"
mkdir -p "$out"

# A fixed demonstration folder, so the path shown is the same on every run.
demo="${TMPDIR:-/tmp}/kavo-quorvane-demo"
rm -rf "$demo"
mkdir -p "$demo/archive" "$demo/reports"
trap 'rm -rf "$demo"' EXIT
customers=("Harbour Supplies" "Northwind Mills" "Blue Fern Bakery" "Kestrel Tools" "Amber Lane Books"
           "Quayside Fish Co." "Orchard Print")
{
  printf '%-6s %-10s  %-20s %5s %10s\n' ORDER DATE CUSTOMER QTY AMOUNT
  for i in $(seq 1 40); do
    printf '%06d 2026-%02d-%02d  %-20s %5d %7d.%02d\n' $((100400 + i * 7)) $((i % 12 + 1)) $((i * 3 % 28 + 1)) \
      "${customers[i % 7]}" $((i * 37 % 90 + 1)) $((i * 7919 % 4000 + 12)) $((i * 13 % 100))
  done
} > "$demo/orders.txt"
for f in budget.csv letters.txt notes.txt orders.txt readme.txt summary.txt; do
  [ -e "$demo/$f" ] || printf 'sample\n' > "$demo/$f"
done

# The trailing blank rows of a screen are left out.
trim() { sed -e :a -e '/^\n*$/{$d;N;ba' -e '}'; }

"$capture" -d "$demo" -w "R1      , C1" -- "$build/kavo" orders.txt | trim > "$out/kavo.txt"
"$capture" -d "$demo" -w "R1      , C1" -k '\e[B\e[B' -k '\eOR' -- "$build/kavo" -W1,4,16,64 orders.txt |
  trim > "$out/kavo-hex.txt"
"$capture" -d "$demo" -e "TITLE=Pick a file" -w "Directory of:" -- "$build/quorvane" '*.*' 1 8 12 4 |
  trim > "$out/quorvane.txt"

# Paste each capture into the README.
awk -v dir="$out" '
  /^<!-- capture: [a-z-]+ -->$/ {
    print
    name = $3
    print "```text"
    while ((getline line < (dir "/" name ".txt")) > 0) print line
    close(dir "/" name ".txt")
    print "```"
    skipping = 1
    next
  }
  /^<!-- end capture -->$/ { skipping = 0 }
  !skipping { print }
' "$root/README.md" > "$root/README.md.new"
mv "$root/README.md.new" "$root/README.md"
echo "captures written to docs/captures and pasted into README.md"
