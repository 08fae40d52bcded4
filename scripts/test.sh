#!/usr/bin/env bash
# Installs what is missing, builds, and runs every test but the heavy package
# ones (a Debian build with its own test run, and each package built twice),
# which .ci/run runs once: KQ_TEST_EXCLUDE= scripts/test.sh runs them too.
set -euo pipefail
cd "$(dirname "$0")/.."
scripts/install-deps.sh
cmake -S . -B build -DCMAKE_BUILD_TYPE=RelWithDebInfo
cmake --build build -j"$(nproc)"
exclude=${KQ_TEST_EXCLUDE-package-(debian|reproducible)}
scripts/run-ctest.sh build ${exclude:+-LE "$exclude"}
