#!/usr/bin/env bash
# Opens the app with the inspector in a real window (under a private Xvfb when there is no
# display) and Ctrl+clicks the dollar amount, a keypad key and the home tab, each copying a step to
# the clipboard; F12 then hides the inspector, so that a Ctrl+click is the app's again. The copied
# steps run headless in a flow that checks each finds its one view: the amount's selector matches
# no second view, the key's tap types that digit, the tab's opens home.
set -euo pipefail
app="$1"
source "$(dirname "$0")/display.sh"
cd "$work"

"$app" --inspect --verbose --scale 1 --locale en_US --time-zone UTC 2>"$work/log" &
app_pid=$!
wait_for "showing DollerVC"
find_window
copies=0
# Ctrl+clicks the canvas point (x, y) and prints the step the clipboard then holds.
copy() {
  xdotool keydown ctrl
  click "$1" "$2"
  xdotool keyup ctrl
  copies=$((copies + 1))
  wait_for "inspector: copied" "$copies" >&2
  xclip -selection clipboard -o
}
amount="$(copy 195 194)"
key="$(copy 77 484)"
tab="$(copy 39 785)"
[[ "$amount" == "- assertVisible: "* && "$key" == "- tapOn: "* && "$tab" == "- selectTab: 0" ]] ||
  { echo "inspect: copied '$amount', '$key' and '$tab'" >&2; exit 1; }
# The inspector took the clicks: the app is still on the dollar tab.
(($(grep -c "showing" "$work/log") == 1)) || { echo "inspect: a Ctrl+click reached the app" >&2; exit 1; }
# Hidden, the inspector leaves Ctrl+clicks to the app: the key types its digit.
xdotool key F12
xdotool keydown ctrl
click 195 412
xdotool keyup ctrl
# The app takes the click before F12, which comes after it.
xdotool key F12
typed="$(copy 195 194)"
[[ "$typed" == *'$5'* ]] || { echo "inspect: with the inspector hidden the key was not typed: $typed" >&2; exit 1; }
xdotool key ctrl+q
wait "$app_pid"
app_pid=""

# The amount's selector with an index past its one match finds nothing.
selector="${amount#- assertVisible: }"
if [[ "$selector" == \{* ]]; then second="${selector%\}}, index: 1}"; else second="{text: $selector, index: 1}"; fi
cat >copied.yaml <<FLOW
locale: en_US
timeZone: UTC
---
$amount
- assertNotVisible: $second
$key
- assertText: {id: lblAmount, text: "\$7"}
$tab
- wait: 0.4
- assertScreen: HomeVC
FLOW
"$app" flow copied.yaml >/dev/null || { echo "inspect: the copied steps do not run:" >&2; cat copied.yaml >&2; exit 1; }
echo "inspect: each Ctrl+click copied a step that finds its one view, and F12 gives clicks back to the app"
