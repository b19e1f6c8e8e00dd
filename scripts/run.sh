#!/usr/bin/env bash
# Installs what the project needs, builds it and runs the main job.
set -euo pipefail
top=$(cd "$(dirname "$0")/.." && pwd)
"$top/scripts/install-deps.sh"
"$top/scripts/build.sh"
echo "Built. No program of the system can be run yet (see README.md)."
