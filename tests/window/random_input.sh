#!/usr/bin/env bash
# Random input in the real window for a given time (under a private Xvfb when there is no
# display), as a person with no plan would give it: clicks, drags, wheel turns, keys, typed text,
# pastes of a megabyte (the clipboard held by clipboard_owner, a new text each time, into whatever
# field is focused, often the recipients or the search field), and resizes of the window, from
# tiny to wider than the screen's half. The session is recorded too. At the end the app must quit
# cleanly on Ctrl+Q, having crashed never and with nothing from the address, leak or
# undefined-behaviour checkers in its error output; the recording must read as a flow.
#
#   random_input.sh ORVALO CLIPBOARD_OWNER SECONDS [SEED]
#
# Not part of the test run (it takes as long as it is told); for a long soak of a checked build:
#   bash tests/window/random_input.sh "$PWD"/build/ci/app/orvalo \
#     "$PWD"/build/ci/tests/window/clipboard_owner 1200
set -euo pipefail
app="$1" owner="$2" seconds="$3" seed="${4:-1}"
source "$(dirname "$0")/display.sh"
cd "$work"
trap 'kill "${app_pid:-}" "${owner_pid:-}" "${xvfb_pid:-}" 2>/dev/null || true; rm -rf "$work"' EXIT
RANDOM=$seed

# A megabyte of text, a new one each time: ASCII words with commas and colons, or words in other
# scripts and emoji, with a line break now and then.
new_paste() {
  local pieces
  case $((RANDOM % 3)) in
    0) pieces='Alba, Nilo: [Veska] ' ;;
    1) pieces="héllo 日本語 😀 Ωμέγα $RANDOM"$'\n' ;;
    *) pieces="$RANDOM$RANDOM " ;;
  esac
  yes "$pieces" | tr -d '\n' | head -c $((1 << 20)) >paste.txt || true
}
new_paste
"$owner" paste.txt >owner.log 2>&1 &
owner_pid=$!
wait_until "the clipboard owner starting" grep -q ready owner.log

"$app" --record session.yaml --verbose --scale 1 2>"$work/log" &
app_pid=$!
wait_for "showing DollerVC"
find_window

keys=(0 1 2 3 4 5 6 7 8 9 period BackSpace Delete Return KP_Enter Escape Tab shift+Tab Left Right Up Down
  shift+Left shift+Right Home End shift+Home ctrl+a ctrl+c ctrl+x ctrl+v space a q z)
clicks=0 drags=0 wheels=0 key_presses=0 typed=0 pastes=0 resizes=0 events=0
ends=$((SECONDS + seconds))
spot() { echo "$((X + RANDOM % WIDTH)) $((Y + RANDOM % HEIGHT))"; }
alive() {
  kill -0 "$app_pid" 2>/dev/null && return 0
  echo "random_input: the app stopped after $events events:" >&2
  tail -40 "$work/log" >&2
  exit 1
}
while ((SECONDS < ends)); do
  alive
  roll=$((RANDOM % 100))
  if ((roll < 35)); then
    read -r x y <<<"$(spot)"
    xdotool mousemove "$x" "$y" click 1
    clicks=$((clicks + 1))
  elif ((roll < 45)); then
    read -r x y <<<"$(spot)"
    read -r x2 y2 <<<"$(spot)"
    xdotool mousemove "$x" "$y" mousedown 1 mousemove $(((x + x2) / 2)) $(((y + y2) / 2)) \
      mousemove "$x2" "$y2" mouseup 1
    drags=$((drags + 1))
  elif ((roll < 50)); then
    read -r x y <<<"$(spot)"
    xdotool mousemove "$x" "$y" click $((4 + RANDOM % 2))
    wheels=$((wheels + 1))
  elif ((roll < 75)); then
    xdotool key "${keys[RANDOM % ${#keys[@]}]}"
    key_presses=$((key_presses + 1))
  elif ((roll < 80)); then
    xdotool type "ve${RANDOM}, zz"
    typed=$((typed + 1))
  elif ((roll < 88)); then
    # Often into a field: the recipients (the dollar tab's keypad, Return for Pay) or the search.
    if ((RANDOM % 2)); then
      xdotool key Escape Escape
      click 195 785
      sleep 0.5
      xdotool key 1 Return
      sleep 0.6
      click 213 166
    else
      click 351 785
      sleep 0.3
      click 195 143
    fi
    new_paste
    kill -USR1 "$owner_pid"
    sleep 0.1
    xdotool key ctrl+v
    pastes=$((pastes + 1))
    sleep 1
  elif ((roll < 93)); then
    width=$((40 + RANDOM % 1000)) height=$((60 + RANDOM % 900))
    xdotool windowsize "$WINDOW" "$width" "$height"
    sleep 0.2
    find_window
    resizes=$((resizes + 1))
  else
    sleep "0.$((RANDOM % 10))"
  fi
  events=$((events + 1))
  sleep "0.0$((RANDOM % 5))"
done
alive
xdotool key ctrl+q
status=0
wait "$app_pid" || status=$?
app_pid=""
echo "random_input: $seconds s, seed $seed: $events events: $clicks clicks, $drags drags, $wheels wheel turns," \
  "$key_presses keys, $typed texts typed, $pastes pastes of 1 MB, $resizes resizes;" \
  "$(grep -c 'showing ' "$work/log") screens shown"
[[ $status -eq 0 ]] || { echo "random_input: the app exited with $status:" >&2; tail -40 "$work/log" >&2; exit 1; }
if grep -E "runtime error|Sanitizer" "$work/log" >&2; then
  echo "random_input: a checker reported the above" >&2
  exit 1
fi
# The recording reads as a flow: a copy whose first step fails on purpose gets as far as that
# step. Where its replay ends is told, not judged: a window's timing is not a virtual clock's.
sed '0,/^---$/s//---\n- assertScreen: NotAScreen/' session.yaml >read_check.yaml
"$app" flow read_check.yaml >/dev/null 2>read_check.log || true
grep -q "assertScreen: expected NotAScreen" read_check.log ||
  { echo "random_input: the recording does not read as a flow:" >&2; head -3 read_check.log | cut -c1-300 >&2; exit 1; }
steps=$(grep -c '^- ' session.yaml || true)
stopped="$(grep -m1 '^# The recording stops here' session.yaml || true)"
if [[ -n "$stopped" ]]; then
  echo "random_input: the recording reads as a flow; it stopped after $steps steps: ${stopped#\# }"
elif "$app" flow session.yaml >/dev/null 2>replay.log; then
  echo "random_input: the recording ($steps steps) reads as a flow and replays to where the session ended"
else
  echo "random_input: the recording ($steps steps) reads as a flow; its replay: $(grep -m1 'session.yaml:' replay.log | cut -c1-200)"
fi
echo "random_input: $(grep -m1 'peak memory' "$work/log" | sed 's/^orvalo: //')"
echo "random_input: no crash, and nothing from the checkers"
