#!/usr/bin/env bash
# Installs what is missing, builds, and runs the viewer on a file (the README by default).
set -euo pipefail
here="$(cd "$(dirname "$0")/.." && pwd)"
file="${1:-$here/README.md}"
"$here/scripts/install-deps.sh"
cmake -S "$here" -B "$here/build" -DCMAKE_BUILD_TYPE=RelWithDebInfo >/dev/null
cmake --build "$here/build" -j"$(nproc)" --target kavo >/dev/null
exec "$here/build/kavo" "$file"
