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
wait_until "the clipboard owner starting" grep -q ready owner.log

# The picker, its field focused: $1 on the dollar tab's keypad, then Return for Pay; the field is
# clicked until the recording RECORDING has the tap (one while the picker moves in reaches nothing).
open_picker() {
  wait_for "showing DollerVC"
  find_window
  xdotool key 1 Return
  wait_for "showing PayVC"
  again_until click 213 166 -- recorded "$1" '- tapOn: {id: "tfTO"}'
}

# Pastes into the field until the paste has the clipboard's text, which TAKEN... tells: the app
# waits a second for the clipboard's owner, and a paste it does not answer by then (on a loaded
# machine) takes no text, which the recording RECORDING shows as Ctrl+V with no clipboard given.
paste_into() {
  local recording="$1" presses=0 until=$((SECONDS + deadline))
  shift
  while ((SECONDS < until)); do
    xdotool key ctrl+v
    presses=$((presses + 1))
    wait_until "the paste" pasted "$recording" "$presses" "$@"
    "$@" && return 0
    echo "paste: the clipboard's owner did not answer in time; pasting again" >&2
  done
  echo "paste: no paste took the clipboard's text in $deadline s" >&2
  return 1
}
pasted() {
  local recording="$1" presses="$2"
  shift 2
  "$@" || recorded "$recording" '- pressKey: "Ctrl+V"' $((presses - 1))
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
open_picker recorded.yaml
# The paste is recorded with the clipboard's text; then the letter, typed once the paste has shown.
paste_into recorded.yaml recorded recorded.yaml '- setClipboard: '
xdotool type q
wait_until "the letter reaching the recording" recorded recorded.yaml '- inputText: "q"'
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
open_picker big.yaml
paste_into big.yaml said "the recording stops: the next step would make the file longer"
xdotool type q
again_until click 352 74 -- said "showing DollerVC" 2
quit_cleanly
grep -q "the recording stops: the next step would make the file longer than a flow may be" "$work/log" ||
  { echo "paste: the 10 MB did not reach the recording:" >&2; cat "$work/log" >&2; exit 1; }
"$app" flow big.yaml >/dev/null 2>replay.log ||
  { echo "paste: the stopped recording does not replay:" >&2; tail -5 replay.log >&2; exit 1; }
echo "paste: 10 MB pasted in the window, one more letter typed, and the picker closed on a click"
