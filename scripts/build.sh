#!/usr/bin/env bash
# Configures and builds the whole tree into build/ (or $ZQ_BUILD_DIR); ZQ_SANITIZE=ON builds
# it with the sanitizers.
set -euo pipefail
top=$(cd "$(dirname "$0")/.." && pwd)
build=${ZQ_BUILD_DIR:-$top/build}
werror=OFF
[ "${CI:-}" = "true" ] && werror=ON
cmake -S "$top" -B "$build" -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo \
  -DZQ_WARNINGS_AS_ERRORS=$werror -DZQ_SANITIZE="${ZQ_SANITIZE:-OFF}" >/dev/null
cmake --build "$build" -j"$(nproc)"
