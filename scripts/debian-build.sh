#!/usr/bin/env bash
# Builds the Debian source and binary packages from debian/ as a distribution
# does, in a copy of the tree, and prints the .changes file's path:
#   scripts/debian-build.sh [out-dir] [dpkg-buildpackage option...]
# out-dir (build-debian/ by default) gets the upstream tarball made from the
# tree without debian/, the unpacked source kavo-quorvane-VERSION/, and what
# dpkg-buildpackage -us -uc makes: .dsc, .debian.tar.xz, .deb, .buildinfo,
# .changes. The test suite runs in the build unless DEB_BUILD_OPTIONS holds
# nocheck. Everything it prints goes to out-dir/debian-build.log.
set -euo pipefail
src=$(cd "$(dirname "$0")/.." && pwd)
out=${1:-$src/build-debian}
shift || true
version=$(dpkg-parsechangelog -l "$src/debian/changelog" -SVersion)
upstream=${version%-*}
# Every file and time stamp from the newest changelog entry, as dpkg does.
SOURCE_DATE_EPOCH=${SOURCE_DATE_EPOCH:-$(dpkg-parsechangelog -l "$src/debian/changelog" -STimestamp)}
export SOURCE_DATE_EPOCH
tree=$out/kavo-quorvane-$upstream
rm -rf "$out"
mkdir -p "$tree"
log=$out/debian-build.log

# The tree's files as git has them (tracked, and new ones not ignored), or
# the whole tree but its build directories outside a git checkout.
if git -C "$src" rev-parse --is-inside-work-tree >/dev/null 2>&1; then
  (cd "$src" && git ls-files -z --cached --others --exclude-standard |
    while IFS= read -r -d '' f; do [ -e "$f" ] && printf '%s\0' "$f"; done |
    tar --null -T - -cf -) | tar -xf - -C "$tree"
else
  tar -C "$src" --exclude='./build*' --exclude=./.git -cf - . | tar -xf - -C "$tree"
fi
tar -C "$out" --sort=name --mtime="@$SOURCE_DATE_EPOCH" --owner=0 --group=0 --numeric-owner \
  --exclude="kavo-quorvane-$upstream/debian" -cf - "kavo-quorvane-$upstream" |
  gzip -9n >"$out/kavo-quorvane_$upstream.orig.tar.gz"

if ! (cd "$tree" && dpkg-buildpackage -us -uc "$@") >"$log" 2>&1; then
  tail -n 60 "$log" >&2
  echo "dpkg-buildpackage failed: $log" >&2
  exit 1
fi
ls "$out"/*.changes
