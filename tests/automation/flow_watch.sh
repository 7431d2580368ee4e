#!/usr/bin/env bash
# orvalo flow --watch: after its run it says what it watches; a change to a sub-flow runs again the
# flow that reads it (and not the other), a change to the other flow runs that one; SIGTERM ends it.
set -euo pipefail
app="$1"
work="$(mktemp -d)"
trap 'kill "${pid:-}" 2>/dev/null || true; rm -rf "$work"' EXIT
cd "$work"
mkdir subflows
printf -- '- assertScreen: DollerVC\n' >subflows/part.yaml
printf -- '- runFlow: subflows/part.yaml\n' >reads.yaml
printf -- '- assertScreen: DollerVC\n' >other.yaml
"$app" flow --watch --output out reads.yaml other.yaml >said 2>&1 &
pid=$!
# Waits until the watch has said "$1" at least $2 times.
wait_for() {
  for _ in $(seq 600); do
    (($(grep -c "$1" said) >= $2)) && return 0
    kill -0 "$pid" 2>/dev/null || break
    sleep 0.1
  done
  echo "watch: saw '$1' fewer than $2 times; it said:" >&2
  cat said >&2
  exit 1
}
wait_for '^watching 3 files' 1
touch subflows/part.yaml
wait_for '^watching' 2
printf -- '- wait: 1\n- assertScreen: DollerVC\n' >other.yaml
wait_for '^watching' 3
kill -TERM "$pid"
status=0
wait "$pid" || status=$?
pid=""
[[ $status -eq 0 ]] || { echo "watch: it ended with status $status" >&2; cat said >&2; exit 1; }
expected="reads.yaml: passed (2 steps, 0.0 s)
other.yaml: passed (1 step, 0.0 s)
2 passed, 0 failed
reads.yaml: passed (2 steps, 0.0 s)
1 passed, 0 failed
other.yaml: passed (2 steps, 1.0 s)
1 passed, 0 failed"
[[ "$(grep -v '^watching' said)" == "$expected" ]] || { echo "watch: it said:" >&2; cat said >&2; exit 1; }
echo "watch: a changed sub-flow and a changed flow each run again what they touch, and SIGTERM ends it"
