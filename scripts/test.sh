#!/usr/bin/env bash
# Installs what is missing, builds, and runs every test: first all but the screen tests on Qt's
# offscreen platform, then the screen tests one at a time on a desktop of their own (Xvfb with
# openbox, started and stopped by scripts/with-desktop.sh), where none of them is skipped.
set -euo pipefail
root="$(cd "$(dirname "$0")/.." && pwd)"
"$root/scripts/setup.sh"
"$root/scripts/build.sh"
build="${TQ_BUILD_DIR:-$root/build}"
screen='ScreenTest\.|DialogKeysTest\.'
QT_QPA_PLATFORM=offscreen ctest --test-dir "$build" --output-on-failure -j "$(nproc)" -E "$screen"
shots="$(mktemp -d)"
trap 'rm -rf "$shots"' EXIT
TQ_DESKTOP=1 TQ_SCREENSHOTS="${TQ_SCREENSHOTS:-$shots}" "$root/scripts/with-desktop.sh" \
  ctest --test-dir "$build" --output-on-failure -j 1 -R "$screen" --no-tests=error
