# Sourced by the window tests: gives them a display (a private Xvfb when there is none), a work
# folder, and waits on conditions: what the app reports with --verbose in "$work/log", what its
# recording holds so far. Each wait polls until its condition holds, for up to $deadline seconds,
# a bound for a hang, not a speed: a loaded machine may take long.
work="$(mktemp -d)"
trap 'kill "${app_pid:-}" "${xvfb_pid:-}" 2>/dev/null || true; rm -rf "$work"' EXIT
deadline=60

# Runs the command "$@" every tenth of a second until it succeeds. Fails, saying that WHAT did
# not happen and what the app said, once the app has stopped or the deadline has passed.
#   wait_until WHAT COMMAND...
wait_until() {
  local what="$1" until=$((SECONDS + deadline))
  shift
  until "$@"; do
    if [[ -n "${app_pid:-}" ]] && ! kill -0 "$app_pid" 2>/dev/null || ((SECONDS >= until)); then
      "$@" && return 0
      echo "$(basename "$0"): $what did not happen; the app said:" >&2
      cat "$work/log" >&2 2>/dev/null || true
      return 1
    fi
    sleep 0.1
  done
}

# Does ACTION until CONDITION holds, doing it again every few seconds while it does not: for input
# the app rightly drops or that comes to nothing, as a click while a screen still moves, or a paste
# the clipboard's owner did not answer in time.
#   again_until ACTION... -- CONDITION...
again_until() {
  local action=()
  while [[ "$1" != -- ]]; do
    action+=("$1")
    shift
  done
  shift
  local until=$((SECONDS + deadline))
  while ((SECONDS < until)); do
    "${action[@]}"
    local tried=$((SECONDS + 3))
    while ((SECONDS < tried)); do
      "$@" && return 0
      [[ -z "${app_pid:-}" ]] || kill -0 "$app_pid" 2>/dev/null || break 2
      sleep 0.1
    done
  done
  wait_until "'$*' after '${action[*]}'" "$@"
}

if [[ -z "${DISPLAY:-}" ]]; then
  for n in $(seq 90 120); do
    [[ -e /tmp/.X11-unix/X$n || -e /tmp/.X$n-lock ]] && continue
    Xvfb ":$n" -screen 0 1280x1024x24 -nolisten tcp >"$work/xvfb.log" 2>&1 &
    xvfb_pid=$!
    export DISPLAY=":$n"
    break
  done
  wait_until "the display starting" test -e "/tmp/.X11-unix/X${DISPLAY#:}"
fi

# Whether the app has said "$1" at least ${2:-1} times.
said() {
  (($(grep -c -- "$1" "$work/log") >= ${2:-1}))
}

# Waits until the app has said "$1" at least ${2:-1} times.
wait_for() {
  wait_until "saying '$1' ${2:-1} times" said "$@"
}

# Whether the recording FILE has more than N lines holding TEXT: the file being written beside it
# while the app runs, the file itself once the recording has ended.
#   recorded FILE TEXT [N]
recorded() {
  local count
  count=$(cat "$1" "$1".?????? 2>/dev/null | grep -cF -- "$2" || true)
  ((count > ${3:-0}))
}

# The app's window: sets WINDOW to its id, X and Y to its top-left corner on the screen and
# WIDTH and HEIGHT to its size.
find_window() {
  WINDOW=$(xdotool search --sync --name '^Orvalo$' | head -1)
  eval "$(xdotool getwindowgeometry --shell "$WINDOW")"
}

# The screen's point "X Y" where the point (x, y) of the 390 × 844 canvas is, wherever and however
# large the window is: the canvas is drawn as large as fits, centred, scaled by NUM / DEN.
on_screen() {
  local num=$HEIGHT den=844
  ((WIDTH * 844 <= HEIGHT * 390)) && num=$WIDTH den=390
  local left=$(((WIDTH * den - 390 * num) / (2 * den))) top=$(((HEIGHT * den - 844 * num) / (2 * den)))
  echo "$((X + left + $1 * num / den)) $((Y + top + $2 * num / den))"
}

# Clicks the point (x, y) of the canvas.
click() {
  # shellcheck disable=SC2046
  xdotool mousemove $(on_screen "$1" "$2") click 1
}
