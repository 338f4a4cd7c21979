#!/usr/bin/env bash
# Installs what is missing, builds, and shows the report of the shipped sample file.
set -euo pipefail
root="$(cd "$(dirname "$0")/.." && pwd)"
"$root/scripts/setup.sh"
"$root/scripts/build.sh"
build="${TQ_BUILD_DIR:-$root/build}"
exec "$build/src/tallyquill-cli" report "${1:-$root/samples/wordfreq.c}"
