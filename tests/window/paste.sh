#!/usr/bin/env bash
# Pastes megabytes into the recipients field in a real window (under a private Xvfb when there is
# no display), the clipboard held by another program (clipboard_owner):
#   1 MB, recorded: the app draws it, takes one more typed letter, and the recording replays
#     headless to the same screen with the same field text (1 MB and the letter);
#   10 MB, recorded: the app draws it, takes one more letter and closes the picker on a click;
#     the recording stops at the paste, more than a flow file may hold, and replays.
# Neither run may crash or have a checker report anything, and each quits cleanly with Ctrl+Q.
#   paste.sh ORVALO CLIPBOARD_OWNER
set -euo pipefail
app="$1" owner="$2"
source "$(dirname "$0")/display.sh"
cd "$work"
trap 'kill "${app_pid:-}" "${owner_pid:-}" "${xvfb_pid:-}" 2>/dev/null || true; rm -rf "$work"' EXIT

# Names, commas, colons and brackets: a text a flow can hold only with its token ends escaped.
text_of() { yes 'Alba, Nilo: [Veska] ' | tr -d '\n' | head -c "$1" >paste.txt || true; }
text_of $((1 << 20))
"$owner" paste.txt >owner.log 2>&1 &
owner_pid=$!
for _ in $(seq 50); do grep -q ready owner.log && break; sleep 0.1; done
grep -q ready owner.log || { echo "paste: the clipboard owner did not start:" >&2; cat owner.log >&2; exit 1; }

# The picker, its field focused: $1 on the dollar tab's keypad, then Return for Pay.
open_picker() {
  wait_for "showing DollerVC"
  find_window
  xdotool key 1 Return
  wait_for "showing PayVC"
  sleep 0.6
  click 213 166
  sleep 0.3
}

# Pastes, then types one letter once the paste has shown, and gives the app time to draw it.
paste_and_type() {
  xdotool key ctrl+v
  sleep "$1"
  xdotool type q
  sleep "$1"
}

quit_cleanly() {
  xdotool key ctrl+q
  local status=0
  wait "$app_pid" || status=$?
  app_pid=""
  [[ $status -eq 0 ]] || { echo "paste: the app exited with $status:" >&2; cat "$work/log" >&2; exit 1; }
  if grep -E "runtime error|Sanitizer" "$work/log" >&2; then
    echo "paste: a checker reported the above" >&2
    exit 1
  fi
}

"$app" --record recorded.yaml --verbose --scale 1 --locale en_US --time-zone UTC --now 2026-12-16T09:30 \
  2>"$work/log" &
app_pid=$!
open_picker
paste_and_type 2
quit_cleanly
"$app" flow recorded.yaml >/dev/null 2>replay.log ||
  { echo "paste: the recording does not replay:" >&2; tail -5 replay.log | cut -c1-300 >&2; exit 1; }
[[ "$(grep -c -- '- setClipboard: ' recorded.yaml)" -eq 1 ]] ||
  { echo "paste: the recording does not give the replay the clipboard once" >&2; exit 1; }
# The field's text as the recording asserts it (which the replay has just checked), its escapes
# read back: what was pasted, and the letter.
asserted="$(grep -F -- '- assertText: {id: "tfTO", text: "' recorded.yaml || true)"
asserted="${asserted#*text: \"}"
asserted="${asserted%\"\}}"
printf '%b' "$asserted" >asserted.txt
printf 'q' >>paste.txt
cmp -s asserted.txt paste.txt ||
  { echo "paste: the field did not hold the 1 MB pasted and the letter typed" >&2; exit 1; }
echo "paste: 1 MB pasted in the window, one more letter typed, and the recording replays to the same text"

# Recorded too: the clipboard's 10 MB is more than a flow file holds, so the recording stops
# there (which shows the paste had them all) and still replays.
text_of $((10 << 20))
"$app" --record big.yaml --verbose --scale 1 2>"$work/log" &
app_pid=$!
open_picker
paste_and_type 5
click 352 74
wait_for "showing DollerVC" 2
quit_cleanly
grep -q "the recording stops: the next step would make the file longer than a flow may be" "$work/log" ||
  { echo "paste: the 10 MB did not reach the recording:" >&2; cat "$work/log" >&2; exit 1; }
"$app" flow big.yaml >/dev/null 2>replay.log ||
  { echo "paste: the stopped recording does not replay:" >&2; tail -5 replay.log >&2; exit 1; }
echo "paste: 10 MB pasted in the window, one more letter typed, and the picker closed on a click"
