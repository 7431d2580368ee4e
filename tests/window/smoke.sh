#!/usr/bin/env bash
# Opens the app in a real window (under a private Xvfb when there is no display), waits for its
# first frame, makes the window half its size from outside, clicks the home tab where it is
# now drawn, checks that the home screen shows, opens the account sheet and closes it with
# Escape, and quits with Ctrl+Q.
set -euo pipefail
app="$1"
work="$(mktemp -d)"
trap 'kill "${app_pid:-}" "${xvfb_pid:-}" 2>/dev/null || true; rm -rf "$work"' EXIT

if [[ -z "${DISPLAY:-}" ]]; then
  for n in $(seq 90 120); do
    [[ -e /tmp/.X11-unix/X$n || -e /tmp/.X$n-lock ]] && continue
    Xvfb ":$n" -screen 0 1280x1024x24 -nolisten tcp >"$work/xvfb.log" 2>&1 &
    xvfb_pid=$!
    export DISPLAY=":$n"
    break
  done
  for _ in $(seq 50); do [[ -e /tmp/.X11-unix/X${DISPLAY#:} ]] && break; sleep 0.1; done
fi

"$app" --verbose --scale 1 2>"$work/log" &
app_pid=$!

wait_for() {
  for _ in $(seq 100); do
    grep -q "$1" "$work/log" && return 0
    kill -0 "$app_pid" 2>/dev/null || break
    sleep 0.1
  done
  echo "smoke: never saw '$1'; the app said:" >&2
  cat "$work/log" >&2
  return 1
}

wait_for_count() {
  for _ in $(seq 100); do
    (($(grep -c "$1" "$work/log") >= $2)) && return 0
    kill -0 "$app_pid" 2>/dev/null || break
    sleep 0.1
  done
  echo "smoke: saw '$1' fewer than $2 times; the app said:" >&2
  cat "$work/log" >&2
  return 1
}

wait_for "first frame shown"
wait_for "showing DollerVC"
window=$(xdotool search --sync --name '^Orvalo$' | head -1)
# Resized as a window manager would: the canvas is drawn at half its size, and touches follow.
xdotool windowsize --sync "$window" 195 422
sleep 0.3
eval "$(xdotool getwindowgeometry --shell "$window")"
at() { echo "$((X + $1 / 2)) $((Y + $2 / 2))"; }
# The home tab: the first of five slots in the 49-point bar at the bottom of the 390 × 844 canvas.
xdotool mousemove $(at 39 $((844 - 83 + 24))) click 1
wait_for "showing HomeVC"
# The account sheet, closed by Escape as a tap on its backdrop would close it.
xdotool mousemove $(at 313 202) click 1
wait_for "showing CashOutVC"
# Keys are held while the sheet still moves in, so press until it has gone.
for _ in $(seq 20); do
  (($(grep -c "showing HomeVC" "$work/log") >= 2)) && break
  xdotool key Escape
  sleep 0.2
done
wait_for_count "showing HomeVC" 2
xdotool key ctrl+q
status=0
wait "$app_pid" || status=$?
app_pid=""
wait_for "peak memory"
[[ $status -eq 0 ]] || { echo "smoke: the app exited with $status" >&2; exit 1; }
echo "smoke: window opened, home tab shown, a sheet closed by Escape, quit cleanly"
