#!/usr/bin/env bash
# orvalo flow --watch: after its run it says what it watches; then each change runs again only the
# flows that read the changed file, in one line: a sub-flow (the flow that reads it, not the
# others), a flow file (that flow, its failure shown in full), an image only home shows (the flow
# that opens home), the storyboard every screen comes from (every flow). SIGTERM ends it, with
# the last run's status.
set -euo pipefail
app="$1"
work="$(mktemp -d)"
trap 'kill "${pid:-}" 2>/dev/null || true; rm -rf "$work"' EXIT
# The app reads a copy of its resources, so that the test can change them.
cp -RL "${ORVALO_RESOURCES:-$(dirname "$app")/resources}" "$work/res"
export ORVALO_RESOURCES="$work/res"
cd "$work"
mkdir subflows
printf -- '- assertScreen: DollerVC\n' >subflows/part.yaml
printf -- '- runFlow: subflows/part.yaml\n' >reads.yaml
printf -- '- assertScreen: DollerVC\n' >other.yaml
printf -- '- selectTab: 0\n- assertScreen: HomeVC\n' >home.yaml
"$app" flow --watch --output out reads.yaml other.yaml home.yaml >said 2>&1 &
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
wait_for '^watching 4 files' 1
changes=(
  "touch subflows/part.yaml"
  "printf -- '- assertScreen: HomeVC\n' >other.yaml"
  "touch res/images/Paper.svg"
  "touch res/Main.storyboard"
  "printf -- '- wait: 1\n- assertScreen: DollerVC\n' >other.yaml"
)
for i in "${!changes[@]}"; do
  eval "${changes[$i]}"
  wait_for '^rerun' $((i + 1))
done
kill -TERM "$pid"
status=0
wait "$pid" || status=$?
pid=""
[[ $status -eq 0 ]] || { echo "watch: it ended with status $status" >&2; cat said >&2; exit 1; }
expected="reads.yaml: passed (2 steps, 0.0 s)
other.yaml: passed (1 step, 0.0 s)
home.yaml: passed (2 steps, 0.0 s)
3 passed, 0 failed
watching 4 files and the app's resources; Ctrl+C stops
rerun of reads.yaml after subflows/part.yaml changed: 1 passed, 0 failed
other.yaml:1: assertScreen: expected HomeVC, found DollerVC
rerun of other.yaml after other.yaml changed: 0 passed, 1 failed
rerun of home.yaml after res/images/Paper.svg changed: 1 passed, 0 failed
other.yaml:1: assertScreen: expected HomeVC, found DollerVC
rerun of 3 flows after res/Main.storyboard changed: 2 passed, 1 failed
rerun of other.yaml after other.yaml changed: 1 passed, 0 failed"
[[ "$(cat said)" == "$expected" ]] || { echo "watch: it said:" >&2; cat said >&2; exit 1; }
echo "watch: each change runs again the flows that read the changed file, flow or resource, in a line"
