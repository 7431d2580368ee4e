#!/usr/bin/env bash
# Drives the app in a real window through AT-SPI alone, as a screen reader would
# (tests/window/atspi_client.py), on a private session bus whose accessibility bus and registry
# start on demand. Fails, too, when ATK or GLib complained on the app's error output (a critical
# or a warning) while the client asked every object everything.
#
#   bash tests/window/atspi.sh PROGRAM     the program: the build tree's, or an installed one
set -euo pipefail
app="$1"
source "$(dirname "$0")/display.sh"

status=0
dbus-run-session -- bash -c '
  "$1" --verbose --scale 1 2>"$2/log" &
  app_pid=$!
  status=0
  /usr/bin/python3 "$3" >"$2/client.log" || status=$?
  grep -v "^SpiRegistry" "$2/client.log"
  kill "$app_pid" 2>/dev/null
  wait "$app_pid" 2>/dev/null
  exit $status
' atspi "$app" "$work" "$(dirname "$0")/atspi_client.py" 2>"$work/bus.log" || status=$?
if ((status != 0)); then
  echo "atspi: the client failed; the bus and the app said:" >&2
  grep -v "^dbus-daemon\|^SpiRegistry" "$work/bus.log" >&2 || true
  cat "$work/log" >&2
  exit $status
fi
# GLib writes "(orvalo:PID): Atk-CRITICAL **: …" and "GLib-GObject-WARNING **" alike.
if grep -E -- "-(CRITICAL|WARNING) \*\*" "$work/log" >"$work/complaints"; then
  echo "atspi: the app complained $(wc -l <"$work/complaints") times while it was read, first:" >&2
  head -5 "$work/complaints" >&2
  exit 1
fi
echo "atspi: $(basename "$app") was read and driven through AT-SPI without a complaint"
