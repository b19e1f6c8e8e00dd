#!/usr/bin/env bash
# Installs what the project needs, builds it and runs the main job (scripts/demo.sh) on a
# session bus of its own when there is none. Files to convert may be given as arguments
# (host paths or Windows paths of the machine); without any, sample documents are converted.
# The exit code is the main job's: non-zero when a document did not convert.
set -euo pipefail
top=$(cd "$(dirname "$0")/.." && pwd)
build=${ZQ_BUILD_DIR:-$top/build}
"$top/scripts/install-deps.sh"
"$top/scripts/build.sh"

# The bus looks for the server's activation file where --regserver writes it.
export XDG_DATA_HOME=${XDG_DATA_HOME:-$HOME/.local/share}
# A login session gives each user a private runtime folder; without one (a root shell in a
# container), the programs get one of their own for this run.
if [ -z "${XDG_RUNTIME_DIR:-}" ]; then
  XDG_RUNTIME_DIR=$(mktemp -d)
  export XDG_RUNTIME_DIR
  trap 'rm -rf "$XDG_RUNTIME_DIR"' EXIT
fi
status=0
if [ -n "${DBUS_SESSION_BUS_ADDRESS:-}" ]; then
  "$top/scripts/demo.sh" "$build/bin" "$@" || status=$?
else
  # The private bus's daemon reports every activation: only its other messages are shown.
  dbus-run-session --config-file="$top/scripts/dbus-session.conf" -- \
    "$top/scripts/demo.sh" "$build/bin" "$@" \
    2> >(grep -Ev 'Failed to set fd limit|Activating service name|Successfully activated service|Reloaded configuration' >&2) ||
    status=$?
fi
exit "$status"
