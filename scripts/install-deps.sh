#!/usr/bin/env bash
# Installs the Debian packages the build and the tests need, when any is missing.
set -euo pipefail
pkgs=(g++ cmake make pkg-config libncurses-dev libgtest-dev libgmock-dev libvterm-dev libutf8proc-dev libpcre2-dev
      libbenchmark-dev clang valgrind less man-db dpkg-dev debhelper lintian zsh fish)

# The sanitizer and fuzzer run-time of the clang release that `clang` is: of
# the installed package, or else of the one apt would install. The package
# names its release (clang-14 on Debian 12, clang-19 on Debian 13).
clang_release() {
  dpkg-query -W -f='${Status}|${Depends}\n' clang 2>/dev/null | grep '^install ok installed|' |
    grep -o 'clang-[0-9][0-9]*' | head -n 1 | cut -d- -f2 || true
}
available_clang_release() {
  apt-cache depends clang 2>/dev/null | sed -n 's/^ *Depends: clang-\([0-9][0-9]*\)$/\1/p' | head -n 1 || true
}
release=$(clang_release)
[ -n "$release" ] && pkgs+=("libclang-rt-$release-dev")

missing=()
for p in "${pkgs[@]}"; do
  dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q "install ok installed" || missing+=("$p")
done
if [ ${#missing[@]} -gt 0 ]; then
  if [ "$(id -u)" -ne 0 ]; then
    echo "missing packages: ${missing[*]} (run as root, or install them)" >&2
    exit 1
  fi
  export DEBIAN_FRONTEND=noninteractive
  # Another apt or dpkg run (an unattended upgrade, a second script) may hold the
  # lock: wait for it instead of failing.
  lock=(-o DPkg::Lock::Timeout=600)
  echo "installing ${missing[*]} (apt-get waits up to 10 minutes for the dpkg lock if it is held)" >&2
  apt-get "${lock[@]}" update -qq
  if [ -z "$release" ]; then
    release=$(available_clang_release)
    if [ -n "$release" ]; then
      missing+=("libclang-rt-$release-dev")
    else
      echo "no clang release found: the fuzzers' run-time is not installed" >&2
    fi
  fi
  apt-get "${lock[@]}" install -y -qq "${missing[@]}"
fi
