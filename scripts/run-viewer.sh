#!/usr/bin/env bash
# Installs what is missing, builds both programs, and runs the viewer on a file
# (samples/orders.txt, a file of fixed-width records, when none is given).
set -euo pipefail
here="$(cd "$(dirname "$0")/.." && pwd)"
file="${1:-$here/samples/orders.txt}"
"$here/scripts/install-deps.sh"
echo "== configuring the build in $here/build"
cmake -S "$here" -B "$here/build" -DCMAKE_BUILD_TYPE=RelWithDebInfo
echo "== building kavo and quorvane"
cmake --build "$here/build" -j"$(nproc)" --target kavo quorvane
echo "== starting build/kavo $file"
exec "$here/build/kavo" "$file"
