#!/usr/bin/env bash
# Runs tests/flows as one folder, the flows tagged smoke but not pay, with a parameter from the
# command line and an HTML page of the run; then a flow whose screenshot differs from its
# reference. Each page must be well-formed (an XML parser reads it whole), pass html-validate, an
# HTML5 validator, with its rules of the standard, of a whole document and of accessibility, and
# hold its pictures inline.
set -euo pipefail
app="$1"
flows="$(cd "$2" && pwd)"
failing="$(cd "$(dirname "$0")/failing" && pwd)"
html_validate="$(dirname "$0")/../../scripts/html-validate.sh"
work="$(mktemp -d)"
trap 'rm -rf "$work"' EXIT
fail() {
  echo "folder run: $*" >&2
  exit 1
}
bash "$html_validate" --version >/dev/null || fail "html-validate does not run"
valid() {
  xmllint --noout --huge "$1" || fail "$1 is not well-formed"
  local said
  said="$(bash "$html_validate" --preset standard,document,a11y --formatter text "$1" 2>&1)" ||
    fail "html-validate says of $1: $said"
}

"$app" flow --include-tags smoke --exclude-tags pay -e AMOUNT=50 --html "$work/run.html" \
  --output "$work/out" "$flows" >"$work/said" || { cat "$work/said" >&2; fail "the run failed"; }
for flow in launch addcash_preset parameters conditions; do
  grep -q "^$flows/$flow.yaml: passed ([0-9]* steps, [0-9.]* s)$" "$work/said" || fail "$flow.yaml did not run"
done
(($(wc -l <"$work/said") == 5)) || fail "expected four flows and the run's line: $(cat "$work/said")"
grep -q '^4 passed, 0 failed, [0-9]* left out by their tags$' "$work/said" || fail "$(tail -1 "$work/said")"
valid "$work/run.html"
(($(grep -c '<div class="flow passed"' "$work/run.html") == 4)) || fail "the page does not show four flows"
grep -q '<code>{id: lblAmmount, text: You added \$50 to your Orvalo}</code>' "$work/run.html" ||
  fail "the page does not show the steps with their parameters"
grep -q '<img alt="screenshot: [^"]*launch.png" src="data:image/png;base64,iVBOR' "$work/run.html" ||
  fail "the page does not hold the screenshots"

if "$app" flow --html "$work/mismatch.html" --output "$work/out" "$failing/screenshot_mismatch.yaml" \
  >/dev/null 2>&1; then
  fail "a screenshot that differs from its reference passed"
fi
valid "$work/mismatch.html"
for kind in expected actual difference; do
  grep -q "<img alt=\"$kind: [^\"]*\" src=\"data:image/png;base64,iVBOR" "$work/mismatch.html" ||
    fail "the page does not show the $kind picture"
done
grep -q '<div class="flow failed"' "$work/mismatch.html" || fail "the failed flow is not marked"
echo "folder run: the tagged flows pass with the parameter, and both pages validate with their pictures"
