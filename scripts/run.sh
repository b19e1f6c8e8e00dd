#!/usr/bin/env bash
# Installs what the project needs, builds it and runs the main job: the conversion server's
# demonstration, on a session bus of its own when there is none. Files to convert may be
# given as arguments (host paths or Windows paths of the machine).
set -euo pipefail
top=$(cd "$(dirname "$0")/.." && pwd)
build=${ZQ_BUILD_DIR:-$top/build}
"$top/scripts/install-deps.sh"
"$top/scripts/build.sh"

# The bus looks for the server's activation file where --regserver writes it.
export XDG_DATA_HOME=${XDG_DATA_HOME:-$HOME/.local/share}
status=0
if [ -n "${DBUS_SESSION_BUS_ADDRESS:-}" ]; then
  "$top/scripts/demo.sh" "$build/bin" "$@" || status=$?
else
  dbus-run-session --config-file="$top/scripts/dbus-session.conf" -- \
    "$top/scripts/demo.sh" "$build/bin" "$@" 2> >(grep -v 'Failed to set fd limit' >&2) || status=$?
fi
if [ "$status" -ne 0 ]; then
  echo "The demonstration did not convert every document (exit code $status); README.md says what does not work yet."
fi
