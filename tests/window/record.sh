#!/usr/bin/env bash
# Records a session in a real window driven by xdotool (under a private Xvfb when there is no
# display): adds $25 on home, walks the cash-out sheet with the keyboard, types an amount on the
# dollar tab and quits with Ctrl+Q. The recorded flow must replay headless to the same screen with
# the same texts, which the recording asserts at its end.
set -euo pipefail
app="$1"
source "$(dirname "$0")/display.sh"
cd "$work"

"$app" --record recorded.yaml --verbose --scale 1 --locale en_US --time-zone UTC --now 2026-12-16T09:30 \
  2>"$work/log" &
app_pid=$!
wait_for "showing DollerVC"
find_window
# Each step waits for the screen it opens; screens move for 0.35 s, and input meanwhile is dropped.
settle() { sleep 0.6; }
click 39 785 && wait_for "showing HomeVC" && settle
click 77 202 && wait_for "showing AddCashVC" && settle
click 195 652 && wait_for "showing AddCashSuccessVC" && settle
click 195 782 && wait_for "showing HomeVC" 2 && settle
click 195 202 && wait_for "showing SetSlideAmmountVC" && settle
xdotool key Left && sleep 0.3
click 195 758 && wait_for "showing COConfirmationPOPUPVC" && settle
xdotool key Escape && wait_for "showing SetSlideAmmountVC" 2 && settle
xdotool key Escape && wait_for "showing HomeVC" 3 && settle
click 195 785 && wait_for "showing DollerVC" 2 && settle
xdotool key 4 2 period 5
sleep 0.3
xdotool key ctrl+q
wait "$app_pid"
app_pid=""

grep -q '^- tapOn: {id: "btnAmmountAction:", tag: 1}$' recorded.yaml
grep -q '^- pressKey: "Escape"$' recorded.yaml
grep -q '^- assertText: {id: "lblAmount", text: "\$42.5"}$' recorded.yaml
"$app" flow recorded.yaml || { echo "record: the recording does not replay:" >&2; cat recorded.yaml >&2; exit 1; }
echo "record: a session in the window replays to the same screen and texts"
