#!/usr/bin/env bash
# Runs the program's dialog tests that need a real display on a desktop of their own
# (scripts/with-desktop.sh: Xvfb with openbox, stopped again); scripts/test.sh runs them too, with
# every other screen test. $TQ_SCREEN_FILTER chooses the tests (GoogleTest filters, separated by
# blanks); $TQ_SCREENSHOTS, when set, names a directory for the screenshot tests;
# $TQ_SCREEN_DISPLAY, when set, is the display number to use (else the first free one).
set -euo pipefail
root="$(cd "$(dirname "$0")/.." && pwd)"
build="${TQ_BUILD_DIR:-$root/build}"
# Each test runs in a process of its own: the test hooks, once another test has reset them,
# keep windows off the real desktop and put a virtual clock in place of the real one.
export TQ_SCREEN_FILTER="${TQ_SCREEN_FILTER:-DialogKeys* DialogScreen* ToolbarScreen* DesktopScreen*}"
export TQ_SHELL_TESTS="$build/tests/test_shell"
if [ -n "${TQ_SCREEN_DISPLAY:-}" ]; then
  export TQ_DISPLAY_FIRST="$TQ_SCREEN_DISPLAY" TQ_DISPLAY_LAST="$TQ_SCREEN_DISPLAY"
fi
TQ_DESKTOP=1 "$root/scripts/with-desktop.sh" bash -c '
  status=0
  for filter in $TQ_SCREEN_FILTER; do
    "$TQ_SHELL_TESTS" --gtest_filter="$filter" || status=1
  done
  exit $status'
