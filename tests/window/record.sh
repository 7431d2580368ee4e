#!/usr/bin/env bash
# Records sessions in a real window driven by xdotool (under a private Xvfb when there is no
# display), each of which must replay headless to the same screen with the same texts, which the
# recording asserts at its end:
#   at the canvas's size: adds $25 on home, walks the cash-out sheet with the keyboard, types an
#     amount on the dollar tab and quits with Ctrl+Q;
#   in a window resized to an odd scale, the canvas centred with a margin: adds $50, opens and
#     closes the account sheet and the cash-out sheet by their buttons, and quits.
set -euo pipefail
app="$1"
source "$(dirname "$0")/display.sh"
cd "$work"

# Clicks the canvas point (x, y) until the recording has one more line holding TEXT: a click while
# a screen still moves reaches nothing and is not recorded, so it is made again.
#   tap RECORDING X Y TEXT
tap() {
  local lines
  lines=$(cat "$1" "$1".?????? 2>/dev/null | grep -cF -- "$4" || true)
  again_until click "$2" "$3" -- recorded "$1" "$4" "$lines"
}

# Drags from the canvas point (x, y) to (x2, y) in ten moves until the recording has one more
# line holding TEXT.
#   drag RECORDING X Y X2 TEXT
drag() {
  local lines
  lines=$(cat "$1" "$1".?????? 2>/dev/null | grep -cF -- "$5" || true)
  again_until drag_once "$2" "$3" "$4" -- recorded "$1" "$5" "$lines"
}
drag_once() {
  # shellcheck disable=SC2046
  xdotool mousemove $(on_screen "$1" "$2") mousedown 1
  for step in $(seq 10); do
    # shellcheck disable=SC2046
    xdotool mousemove $(on_screen $(($1 + ($3 - $1) * step / 10)) "$2")
  done
  xdotool mouseup 1
}

# Quits with Ctrl+Q once the recording has the last step, and replays it.
quit_and_replay() {
  wait_until "the last step reaching the recording" recorded "$1" "$2"
  xdotool key ctrl+q
  wait "$app_pid"
  app_pid=""
  "$app" flow "$1" || { echo "record: the recording does not replay:" >&2; cat "$1" >&2; exit 1; }
}

"$app" --record recorded.yaml --verbose --scale 1 --locale en_US --time-zone UTC --now 2026-12-16T09:30 \
  2>"$work/log" &
app_pid=$!
wait_for "showing DollerVC"
find_window
tap recorded.yaml 39 785 '- selectTab: 0'
tap recorded.yaml 77 202 '- tapOn: {id: "addCashBtnAction:"}'
tap recorded.yaml 195 652 '- tapOn: {id: "btnAmmountAction:", tag: 1}'
wait_for "showing AddCashSuccessVC"
tap recorded.yaml 195 782 '- tapOn: {id: "btnAddAction:"}'
wait_for "showing HomeVC" 2
tap recorded.yaml 195 202 '- tapOn: {id: "btnCashOutAction:"}'
# Keys pressed while a screen moves wait for it, and are recorded as they are taken.
xdotool key Left
wait_until "the slider's key reaching the recording" recorded recorded.yaml '- pressKey: "Left"'
tap recorded.yaml 195 758 '- tapOn: {id: "btnAddAction:"}' # its second: the first was Done
wait_for "showing COConfirmationPOPUPVC"
xdotool key Escape
wait_for "showing SetSlideAmmountVC" 2
xdotool key Escape
wait_for "showing HomeVC" 3
tap recorded.yaml 195 785 '- selectTab: 2'
xdotool key 4 2 period 5
quit_and_replay recorded.yaml '- pressKey: "5"'
grep -q '^- tapOn: {id: "btnAmmountAction:", tag: 1}$' recorded.yaml
grep -q '^- pressKey: "Escape"$' recorded.yaml
grep -q '^- assertText: {id: "lblAmount", text: "\$42.5"}$' recorded.yaml
echo "record: a session in the window replays to the same screen and texts"

# 300 × 500: the canvas is drawn at 500 / 844 of its size, 34 pixels in from the left; touches
# map back to its points, and drags to its distances.
"$app" --record resized.yaml --verbose --scale 1 --locale en_US --time-zone UTC --now 2026-12-16T09:30 \
  2>"$work/log" &
app_pid=$!
wait_for "showing DollerVC"
find_window
xdotool windowsize --sync "$WINDOW" 300 500
find_window
tap resized.yaml 39 785 '- selectTab: 0'
tap resized.yaml 77 202 '- tapOn: {id: "addCashBtnAction:"}'
tap resized.yaml 313 652 '- tapOn: {id: "btnAmmountAction:", tag: 2}'
wait_for "showing AddCashSuccessVC"
tap resized.yaml 352 78 '- tapOn: {id: "btnCrossAction:"}'
wait_for "showing HomeVC" 2
tap resized.yaml 313 202 '- tapOn: {id: "btnARAction:"}'
wait_for "showing CashOutVC"
tap resized.yaml 352 518 '- tapOn: {id: "btnBarAction:"}'
wait_for "showing HomeVC" 3
tap resized.yaml 195 202 '- tapOn: {id: "btnCashOutAction:"}'
wait_for "showing SetSlideAmmountVC"
# The slider's thumb, at its end for the whole $50, dragged to the middle.
drag resized.yaml 352 660 195 '- setSlider: {id: "slider", value: '
quit_and_replay resized.yaml '- setSlider: '
grep -q '^- assertScreen: SetSlideAmmountVC$' resized.yaml
grep -q '^- assertText: {id: "lblavailable", text: "\$50 AVAILABLE"}$' resized.yaml
grep -q '^- assertText: {id: "lblAmmount", text: "\$[1-4]0"}$' resized.yaml
echo "record: a session in a resized window replays to the same screen and texts"
