#!/usr/bin/env bash
# Installs the Debian packages the build and the tests need, when any is missing.
set -euo pipefail
pkgs=(g++ cmake make pkg-config libncurses-dev libgtest-dev libgmock-dev libvterm-dev libutf8proc-dev
      libbenchmark-dev clang libclang-rt-14-dev valgrind less man-db dpkg-dev lintian)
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
  apt-get "${lock[@]}" install -y -qq "${missing[@]}"
fi
