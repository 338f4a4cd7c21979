#!/usr/bin/env bash
# Installs what is missing, builds, and starts the desktop program (arguments are passed on).
set -euo pipefail
root="$(cd "$(dirname "$0")/.." && pwd)"
"$root/scripts/setup.sh"
"$root/scripts/build.sh"
build="${TQ_BUILD_DIR:-$root/build}"
exec "$build/src/tallyquill" "$@"
