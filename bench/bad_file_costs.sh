#!/usr/bin/env bash
# What the worst bad files cost the program: each is made as large as the program takes (a flow
# file 4 MiB, a resource file 16 MiB) with its fault where it costs most, and the program is run
# on it as a user would (orvalo flow FILE; a flow on a copy of the resources with one bad
# storyboard). Prints, for each, the wall time, the peak resident memory of the program and the
# processes it waits for (as /usr/bin/time reports it), the status and the first line said. The
# tests only guard against a hang (tests/automation/BadFlowFileTest.cpp); these are the figures,
# best taken from an optimised build.
#   bash bench/bad_file_costs.sh [ORVALO]      (default: build/default/app/orvalo)
set -euo pipefail
app="$(realpath "${1:-build/default/app/orvalo}")"
[[ -x "$app" ]] || { echo "bad_file_costs: $app is not a program" >&2; exit 2; }
[[ -x /usr/bin/time ]] || { echo "bad_file_costs: needs /usr/bin/time (apt-get install time)" >&2; exit 2; }
resources="$(dirname "$app")/resources"
[[ -f "$resources/Main.storyboard" ]] || { echo "bad_file_costs: no resources beside $app" >&2; exit 2; }

# Lengths in bytes.
export LC_ALL=C
work="$(mktemp -d)"
trap 'rm -rf "$work"' EXIT
cd "$work"
MiB=$((1 << 20))

# PIECE repeated to fill SIZE bytes, whole pieces only; lines: each PIECE on a line of its own.
repeated() { yes -- "$1" | head -n $(($2 / ${#1})) | tr -d '\n' || true; }
lines() { yes -- "$1" | head -n $(($2 / (${#1} + 1))) || true; }

printf '%-52s %8s %8s %6s  %s\n' "bad file" seconds "peak MB" status "what the program said"
# Runs the program, with the environment's words before the command, and prints its line.
#   measure NAME [VAR=VALUE...] COMMAND...
measure() {
  local name="$1" status=0
  shift
  env "$@" >/dev/null 2>err </dev/null || status=$?
  # The program's own first line, after /usr/bin/time's (which it writes last).
  local said cost
  said="$(grep -v '^cost ' err | head -1 | cut -c1-200)"
  cost="$(grep '^cost ' err | tail -1)"
  read -r _ seconds kilobytes <<<"$cost"
  printf '%-52s %8.2f %8.1f %6s  %s\n' "$name" "$seconds" "$(bc <<<"scale=1; $kilobytes / 1024")" "$status" \
    "${said//$work\//}"
}
timed=(/usr/bin/time -f "cost %e %M")

flow() {
  local name="$1" file="$2"
  measure "$name" "${timed[@]}" "$app" flow "$file"
}

# Flow files.
{
  printf -- '- inputText: '
  repeated a $((4 * MiB - 40))
  printf '\n- spin: 1\n'
} >long-line.yaml
flow "a line of 4 MiB, then an unknown step" long-line.yaml
{
  printf -- '- tapOn: {'
  for ((i = 0; i < 100000; i++)); do printf 'k%d: %d, ' "$i" "$i"; done
  printf 'k0: 1}\n'
} >keys.yaml
flow "a map of 100,000 keys, one twice (past the values)" keys.yaml
{
  printf -- '- tapOn: {'
  for ((i = 0; i < 49000; i++)); do printf 'k%d: %d, ' "$i" "$i"; done
  printf 'k0: 1}\n'
} >keys-within.yaml
flow "a map of 49,000 keys, one twice (within them)" keys-within.yaml
lines '- wait: 0' $((4 * MiB)) >waits.yaml
flow "4 MiB of '- wait: 0'" waits.yaml
{
  printf -- '- tapOn: '
  repeated '[' $((4 * MiB - 9))
} >brackets.yaml
flow "4 MiB of unclosed '['" brackets.yaml
{
  printf -- '- tapOn: '
  lines '[' $((4 * MiB - 9))
} >bracket-lines.yaml
flow "4 MiB of '[' on lines of their own" bracket-lines.yaml
{
  printf -- '- inputText: "'
  repeated 'a' $((4 * MiB - 14))
} >open-quote.yaml
flow "a quote left open over 4 MiB" open-quote.yaml
yes -- '# a comment' | head -c $((4 * MiB + 1)) >too-large.yaml || true
flow "a flow file a byte past 4 MiB" too-large.yaml
mkfifo fifo.yaml
flow "a FIFO" fifo.yaml

# Resource folders: a copy of the resources with one storyboard made bad, and a flow that
# launches the app on them.
printf -- '- wait: 0\n' >launch.yaml
# STORYBOARD_TEXT > FOLDER/Main.storyboard, the rest of the resources beside it.
storyboard() {
  rm -rf folder
  cp -rL "$resources" folder
  cat >folder/Main.storyboard
}
resource() {
  measure "$1" ORVALO_RESOURCES="$work/folder" "${timed[@]}" "$app" flow launch.yaml
}
original="$(cat "$resources/Main.storyboard")"
head="${original%</storyboard>*}"
{
  printf '%s' "$head"
  printf '<!-- '
  repeated 'a' $((16 * MiB - ${#head} - 64))
} | storyboard
resource "a storyboard of 16 MiB, a comment never closed"
{
  printf '%s<scene identifier="Padding" class="HomeVC"><view>' "$head"
  repeated '<view frame="0 0 1 1"/>' $((16 * MiB - ${#head} - 200))
  printf '<view colour="blue"/></view></scene></storyboard>\n'
} | storyboard
resource "a storyboard of 16 MiB of views, the last one bad"
{
  printf '%s<scene identifier="Padding" class="HomeVC">' "$head"
  repeated '<view>' $((16 * MiB - ${#head} - 100))
} | storyboard
resource "a storyboard of 16 MiB of views never closed"
{
  printf '%s<scene identifier="Padding" class="HomeVC"><view><label text="' "$head"
  repeated 'a' $((16 * MiB - ${#head} - 200))
  printf '" colour="blue"/></view></scene></storyboard>\n'
} | storyboard
resource "a storyboard of one 16 MiB text, then a bad attribute"
{
  printf '%s' "$original"
  repeated ' ' $((16 * MiB + 1 - ${#original}))
} | storyboard
resource "a storyboard a byte past 16 MiB"
