#!/usr/bin/env bash
# Makes the Debian package as a distribution would and prints its path:
#   scripts/package.sh [build-dir]      (build-package/ by default)
# The build is hardened (RelWithDebInfo, -O2 -g as dpkg-buildflags has it, the
# programs stripped in the package) and links the shared C++ run-time, so the
# package depends on libstdc++6 instead of carrying a copy of it. Only the
# programs are built: no tests, no benchmarks. The package is reproducible:
# its time stamps are those of the newest debian/changelog entry
# (SOURCE_DATE_EPOCH, unless set), and the build directory leaves no trace in
# the programs. debian/ makes the distribution's package (scripts/debian-build.sh).
set -euo pipefail
src=$(cd "$(dirname "$0")/.." && pwd)
out=${1:-$src/build-package}
mkdir -p "$out"
jobs=${JOBS:-$(nproc)}
SOURCE_DATE_EPOCH=${SOURCE_DATE_EPOCH:-$(dpkg-parsechangelog -l "$src/debian/changelog" -STimestamp)}
export SOURCE_DATE_EPOCH
cmake -S "$src" -B "$out" -DCMAKE_BUILD_TYPE=RelWithDebInfo -DKQ_STATIC_STDCXX=OFF -DKQ_STATIC=OFF \
  -DKQ_HARDEN=ON -DKQ_SANITIZE=OFF -DKQ_FUZZ=OFF -DKQ_TESTS=OFF -DKQ_BENCH=OFF >"$out/package.log" 2>&1 ||
  { cat "$out/package.log" >&2; exit 1; }
cmake --build "$out" -j"$jobs" >>"$out/package.log" 2>&1 || { cat "$out/package.log" >&2; exit 1; }
rm -f "$out"/*.deb
(cd "$out" && cpack -G DEB) >>"$out/package.log" 2>&1 || { cat "$out/package.log" >&2; exit 1; }
ls "$out"/*.deb
