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
cp "$root/samples/orders.txt" "$demo/orders.txt"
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
