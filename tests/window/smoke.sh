#!/usr/bin/env bash
# Opens the app in a real window (under a private Xvfb when there is no display), waits for its
# first frame, makes the window half its size from outside, clicks the home tab where it is
# now drawn, checks that the home screen shows, makes the window wider than the canvas, opens the
# account sheet where the canvas is now drawn (centred) and closes it with Escape, and quits with
# Ctrl+Q.
set -euo pipefail
app="$1"
source "$(dirname "$0")/display.sh"

"$app" --verbose --scale 1 2>"$work/log" &
app_pid=$!

wait_for "first frame shown"
wait_for "showing DollerVC"
find_window
# Resized as a window manager would: the canvas is drawn at half its size, and touches follow.
# Touches map to the new size from the app's next frame, so a click the app takes before that is
# made again.
xdotool windowsize --sync "$WINDOW" 195 422
find_window
# The home tab: the first of five slots in the 49-point bar at the bottom of the 390 × 844 canvas.
again_until click 39 $((844 - 83 + 24)) -- said "showing HomeVC"
# Wider than the canvas: it stays centred, with the background beside it, and touches follow.
xdotool windowsize --sync "$WINDOW" 600 422
find_window
# The account sheet, closed by Escape as a tap on its backdrop would close it.
again_until click 313 202 -- said "showing CashOutVC"
again_until xdotool key Escape -- said "showing HomeVC" 2
xdotool key ctrl+q
status=0
wait "$app_pid" || status=$?
app_pid=""
wait_for "peak memory"
[[ $status -eq 0 ]] || { echo "smoke: the app exited with $status" >&2; exit 1; }
echo "smoke: window opened, home tab shown, a sheet closed by Escape, quit cleanly"
