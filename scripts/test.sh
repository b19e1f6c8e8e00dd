#!/usr/bin/env bash
# Installs what the project needs, builds it and runs every test on a private D-Bus
# session bus of its own.
set -euo pipefail
top=$(cd "$(dirname "$0")/.." && pwd)
build=${ZQ_BUILD_DIR:-$top/build}
"$top/scripts/install-deps.sh"
"$top/scripts/build.sh"
cd "$build"
exec dbus-run-session --config-file="$top/scripts/dbus-session.conf" -- \
  ctest --output-on-failure -j"$(nproc)" "$@"
