# Sourced by the window tests: gives them a display (a private Xvfb when there is none), a work
# folder, and waits on what the app reports with --verbose in "$work/log".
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

# Waits until the app has said "$1" at least ${2:-1} times.
wait_for() {
  for _ in $(seq 100); do
    (($(grep -c "$1" "$work/log") >= ${2:-1})) && return 0
    kill -0 "$app_pid" 2>/dev/null || break
    sleep 0.1
  done
  echo "$(basename "$0"): saw '$1' fewer than ${2:-1} times; the app said:" >&2
  cat "$work/log" >&2
  return 1
}

# The app's window: sets WINDOW to its id, X and Y to its top-left corner on the screen and
# WIDTH and HEIGHT to its size.
find_window() {
  WINDOW=$(xdotool search --sync --name '^Orvalo$' | head -1)
  eval "$(xdotool getwindowgeometry --shell "$WINDOW")"
}

# Clicks the point (x, y) of the 390 × 844 canvas, wherever and however large the window is: the
# canvas is drawn as large as fits, centred, scaled by NUM / DEN.
click() {
  local num=$HEIGHT den=844
  ((WIDTH * 844 <= HEIGHT * 390)) && num=$WIDTH den=390
  local left=$(((WIDTH * den - 390 * num) / (2 * den))) top=$(((HEIGHT * den - 844 * num) / (2 * den)))
  xdotool mousemove "$((X + left + $1 * num / den))" "$((Y + top + $2 * num / den))" click 1
}
