#!/usr/bin/env bash
# The keyboard alone in a real window, through the X server's key events: Tab, Shift+Tab, the
# arrows, Space, Return and Escape add $25 and cash $10 out, and the app's report names the
# element focused at each step.
set -euo pipefail
app="$1"
source "$(dirname "$0")/display.sh"

"$app" --verbose --scale 1 2>"$work/log" &
app_pid=$!
wait_for "first frame shown"
find_window
# Keys go to the window under the pointer (there is no window manager to give it focus).
xdotool mousemove "$((X + 4))" "$((Y + 4))"

# Presses the keys, then waits until the app says it has focus on what NAME begins (the Nth time).
press() {
  local name="$1" times="$2"
  shift 2
  xdotool key --delay 60 "$@"
  wait_for "focus on \"$name" "$times"
}

press "Pay" 1 shift+Tab
press "Home" 1 Left Left
xdotool key Return
wait_for "showing HomeVC"
press "Add Cash" 1 Tab
xdotool key space
wait_for "showing AddCashVC"
wait_for "focus on \"Close\"" 1
press "\$25" 1 Tab Right
xdotool key Return
wait_for "showing AddCashSuccessVC"
wait_for "focus on \"Close\"" 2
press "Done" 1 Tab
xdotool key Return
wait_for "showing HomeVC" 2
wait_for "focus on \"Add Cash\"" 2
press "Cash Out" 1 Tab
xdotool key Return
wait_for "showing SetSlideAmmountVC"
press "Amount" 1 Tab
press "Cash Out" 2 Left Down Tab
xdotool key Return
wait_for "showing COConfirmationPOPUPVC"
press "Standard (" 1 Tab
xdotool key Return
wait_for "showing CashOutMSGVC"
press "Done" 2 Tab
xdotool key Return
wait_for "showing HomeVC" 3
# Escape closes a sheet, and focus goes back to the button that opened it.
press "Account" 1 Tab Tab
xdotool key Return
wait_for "showing CashOutVC"
xdotool key Escape
wait_for "showing HomeVC" 4
wait_for "focus on \"Account\"" 2
xdotool key ctrl+q
status=0
wait "$app_pid" || status=$?
app_pid=""
[[ $status -eq 0 ]] || { echo "keyboard: the app exited with $status" >&2; exit 1; }
echo "keyboard: \$25 added and \$10 cashed out by keys alone, focus named at each step"
