#!/usr/bin/env bash
# Makes the README's pictures again, from the build in build/ (or $TQ_BUILD_DIR):
#   docs/images/window-set.png    the window set under openbox on Xvfb, the sample loaded with
#                                 the lines of its lookup function masked, report and functions shown
#   docs/images/print-masked.png  the first page of Print Masked File of the same file
# The display is $TQ_SCREEN_DISPLAY (":99" for instance), else the first free one.
set -euo pipefail
root="$(cd "$(dirname "$0")/.." && pwd)"
build="${TQ_BUILD_DIR:-$root/build}"
out="$root/docs/images"
mask="21-36"
for tool in Xvfb openbox xdotool import convert pdftoppm; do
  command -v "$tool" >/dev/null || { echo "screenshots.sh: $tool is missing: run scripts/setup.sh" >&2; exit 1; }
done
[ -x "$build/src/tallyquill" ] || { echo "screenshots.sh: build first (scripts/build.sh)" >&2; exit 1; }

work="$(mktemp -d)"
pids=()
cleanup() {
  for pid in "${pids[@]}"; do kill "$pid" 2>/dev/null || true; done
  rm -rf "$work"
}
trap cleanup EXIT

# A copy of the sample with its masks beside it, so that the tree gets no .GRA file.
cp "$root/samples/wordfreq.c" "$work/wordfreq.c"
home="$work/home"
mkdir -p "$home" "$out"
TALLYQUILL_HOME="$home" "$build/src/tallyquill-cli" report "$work/wordfreq.c" --mask "$mask" \
  --save-gra >/dev/null

if [ -n "${TQ_SCREEN_DISPLAY:-}" ]; then
  display="$TQ_SCREEN_DISPLAY"
  Xvfb "$display" -screen 0 1024x768x24 -nolisten tcp 2>/dev/null &
  pids+=($!)
else
  exec 3<> "$work/displayfd"
  Xvfb -displayfd 3 -screen 0 1024x768x24 -nolisten tcp 2>/dev/null &
  pids+=($!)
fi
export DISPLAY
# Polls a condition for at most ten seconds.
await() {
  for _ in $(seq 1 200); do
    if eval "$1"; then return 0; fi
    sleep 0.05
  done
  echo "screenshots.sh: gave up waiting for: $1" >&2
  exit 1
}
if [ -z "${display:-}" ]; then
  await '[ -s "$work/displayfd" ]'
  display=":$(head -1 "$work/displayfd")"
fi
DISPLAY="$display"
await 'xdpyinfo >/dev/null 2>&1'
openbox >/dev/null 2>&1 &
pids+=($!)
await 'xprop -root _NET_SUPPORTING_WM_CHECK 2>/dev/null | grep -q "window id"'

(cd "$work" && exec env TALLYQUILL_HOME="$home" QT_QPA_PLATFORM=xcb \
  "$build/src/tallyquill" wordfreq.c >/dev/null 2>&1) &
pids+=($!)
await 'xdotool search --onlyvisible --name "^wordfreq.c -- analysis via Tallyquill$" >/dev/null'
main="$(xdotool search --onlyvisible --name "^wordfreq.c -- analysis via Tallyquill$" | head -1)"
await 'xdotool search --onlyvisible --name "^Functions$" >/dev/null'

# The menus, by their mnemonics, as a person at the keyboard would use them.
menu() {
  xdotool windowactivate --sync "$main"
  xdotool key --clearmodifiers "alt+$1"
  sleep 0.2
  xdotool key "$2"
}
# The screen once it has stopped changing.
source "$root/scripts/settled.sh"
menu f a # File, Apply .GRA File
menu r h # Report, Show Functions
menu r s # Report, Show Report
settled "$work/screen.png"
# The window set only: the screen's black background trimmed away.
convert "$work/screen.png" -trim +repage -strip "$out/window-set.png"

TALLYQUILL_HOME="$home" "$build/src/tallyquill-cli" print "$work/wordfreq.c" --apply-gra --masked \
  --pages 1-1 --to "$work/masked.pdf"
pdftoppm -png -r 60 -f 1 -l 1 -singlefile "$work/masked.pdf" "$work/masked"
convert "$work/masked.png" -bordercolor '#808080' -border 1 -strip "$out/print-masked.png"
echo "screenshots.sh: wrote $out/window-set.png and $out/print-masked.png"
