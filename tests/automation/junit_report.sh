#!/usr/bin/env bash
# Runs a passing flow, a failing one and one whose app stops, with --junit, then checks the
# report against the JUnit schema and for one test case per flow with the failing line.
set -euo pipefail
app="$1"
here="$(cd "$(dirname "$0")" && pwd)"
work="$(mktemp -d)"
trap 'rm -rf "$work"' EXIT
cd "$work"
printf -- '- wait: 0.1\n- assertScreen: DollerVC\n' >passes.yaml
if "$app" flow --junit report.xml passes.yaml "$here/failing/no_match.yaml" "$here/failing/malformed.yaml" >/dev/null 2>&1; then
  echo "junit: the run passed although two flows fail" >&2
  exit 1
fi
xmllint --noout --schema "$here/junit.xsd" report.xml
grep -q 'tests="3" failures="2" errors="0"' report.xml
grep -q '<testcase name="passes" classname="flows.passes" file="passes.yaml" time="[0-9.]*"/>' report.xml
grep -q '<failure message="[^"]*no_match.yaml:2: tapOn: no view matches' report.xml
echo "junit: the report validates and names each flow and its failing line"
