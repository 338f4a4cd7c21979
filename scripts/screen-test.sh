#!/usr/bin/env bash
# Runs the tests that need a real display on a private Xvfb with openbox, and stops both again.
# $TQ_SCREEN_FILTER chooses the tests (GoogleTest filters, separated by blanks); $TQ_SCREENSHOTS, when set, names a
# directory for the screenshot tests; $TQ_SCREEN_DISPLAY, when set, is the display number to use
# (else the X server takes the first free one).
set -euo pipefail
root="$(cd "$(dirname "$0")/.." && pwd)"
build="${TQ_BUILD_DIR:-$root/build}"
# Each test runs in a process of its own: the test hooks, once another test has reset them,
# keep windows off the real desktop and put a virtual clock in place of the real one.
filters="${TQ_SCREEN_FILTER:-DialogKeys* DialogScreen* ToolbarScreen* DesktopScreen*}"

fifo="$(mktemp -u)"
mkfifo "$fifo"
if [ -n "${TQ_SCREEN_DISPLAY:-}" ]; then
  Xvfb ":$TQ_SCREEN_DISPLAY" -displayfd 3 -screen 0 1280x1024x24 -nolisten tcp 3>"$fifo" \
    >/dev/null 2>&1 &
else
  Xvfb -displayfd 3 -screen 0 1280x1024x24 -nolisten tcp 3>"$fifo" >/dev/null 2>&1 &
fi
xvfb_pid=$!
read -r display <"$fifo"
rm -f "$fifo"
export DISPLAY=":$display"
openbox >/dev/null 2>&1 &
wm_pid=$!
stop() {
  kill "$wm_pid" "$xvfb_pid" 2>/dev/null || true
  wait "$wm_pid" "$xvfb_pid" 2>/dev/null || true
}
trap stop EXIT
# The window manager is up once it has taken the root window's supporting-check property.
for _ in $(seq 1 100); do
  xprop -root _NET_SUPPORTING_WM_CHECK 2>/dev/null | grep -q 'window id' && break
  sleep 0.1
done
status=0
for filter in $filters; do
  QT_QPA_PLATFORM=xcb "$build/tests/test_shell" --gtest_filter="$filter" || status=1
done
exit $status
