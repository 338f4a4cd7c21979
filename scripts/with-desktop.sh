#!/usr/bin/env bash
# Runs a command on a desktop of its own: an Xvfb server with the openbox window manager, both
# started here and stopped again when the command ends, whatever way it ends. The display is
# the first free one from $TQ_DISPLAY_FIRST (80 unless told) to $TQ_DISPLAY_LAST. The command gets $DISPLAY.
set -euo pipefail
first="${TQ_DISPLAY_FIRST:-80}"
last="${TQ_DISPLAY_LAST:-$((first + 99))}"
log="$(mktemp -d)"
xvfb_pid=""
wm_pid=""
stop() {
  for pid in "$wm_pid" "$xvfb_pid"; do
    if [ -n "$pid" ]; then
      kill "$pid" 2>/dev/null || true
      wait "$pid" 2>/dev/null || true
    fi
  done
  rm -rf "$log"
}
trap stop EXIT

# Waits (up to about ten seconds) for a condition, checking every tenth of a second.
wait_until() {
  for _ in $(seq 1 100); do
    if "$@"; then return 0; fi
    sleep 0.1
  done
  return 1
}
answers() { DISPLAY="$1" xdpyinfo >/dev/null 2>&1; }
running() { kill -0 "$1" 2>/dev/null; }
wm_ready() { xprop -root _NET_SUPPORTING_WM_CHECK 2>/dev/null | grep -q "window id"; }

display=""
for n in $(seq "$first" "$last"); do
  # A number another server holds (or held and left its lock) is not ours.
  if [ -e "/tmp/.X$n-lock" ] || [ -e "/tmp/.X11-unix/X$n" ] || answers ":$n"; then
    continue
  fi
  Xvfb ":$n" -screen 0 1280x1024x24 -nolisten tcp >"$log/xvfb.log" 2>&1 &
  xvfb_pid=$!
  if wait_until answers ":$n" && running "$xvfb_pid"; then
    display=":$n"
    break
  fi
  # Someone else took the number meanwhile, or the server failed: the next one.
  kill "$xvfb_pid" 2>/dev/null || true
  wait "$xvfb_pid" 2>/dev/null || true
  xvfb_pid=""
done
if [ -z "$display" ]; then
  echo "with-desktop: no free display from :$first on" >&2
  cat "$log/xvfb.log" >&2 || true
  exit 1
fi
export DISPLAY="$display"
openbox --sm-disable >"$log/openbox.log" 2>&1 &
wm_pid=$!
if ! wait_until wm_ready; then
  echo "with-desktop: openbox did not take the screen on $DISPLAY" >&2
  cat "$log/openbox.log" >&2 || true
  exit 1
fi
echo "with-desktop: Xvfb and openbox on $DISPLAY"
set +e
"$@"
status=$?
set -e
exit "$status"
