#!/usr/bin/env bash
# Resizes a real window (under a private Xvfb when there is no display) through sizes whose
# scale rounds a hair past the window's pixels, tiny ones among them, while a screen slides in,
# then back to where a tab can be clicked: the app draws every frame inside its buffer, takes the
# click, and quits cleanly with nothing from the checkers.
set -euo pipefail
app="$1"
source "$(dirname "$0")/display.sh"

"$app" --verbose --scale 1 2>"$work/log" &
app_pid=$!
wait_for "showing DollerVC"
find_window
xdotool key 1 Return
for size in "1299 1018" "4 7" "1000 61" "1 1" "2 900" "1200 3" "389 843" "391 845" "40 60" "1000 844"; do
  xdotool windowsize "$WINDOW" $size sleep 0.1 || break
done
for height in $(seq 55 75); do xdotool windowsize "$WINDOW" 1000 "$height" sleep 0.1 || break; done
for width in $(seq 20 40); do xdotool windowsize "$WINDOW" "$width" 1000 sleep 0.1 || break; done
kill -0 "$app_pid" 2>/dev/null || { echo "resize: the app stopped while resized:" >&2; cat "$work/log" >&2; exit 1; }
wait_for "showing PayVC"
xdotool windowsize --sync "$WINDOW" 390 844
find_window
# Touches map to the new size from the app's next frame: a click taken before that is made again.
again_until click 352 74 -- said "showing DollerVC" 2
xdotool key ctrl+q
status=0
wait "$app_pid" || status=$?
app_pid=""
[[ $status -eq 0 ]] || { echo "resize: the app exited with $status:" >&2; cat "$work/log" >&2; exit 1; }
if grep -E "runtime error|Sanitizer" "$work/log" >&2; then
  echo "resize: a checker reported the above" >&2
  exit 1
fi
echo "resize: drawn at every size, a click taken after, quit cleanly"
