#!/usr/bin/env bash
# The bash completion that the program writes completes what a user types: subcommands, options,
# step names after --list-steps, flow files, and folders where an option takes one.
set -euo pipefail
app="$1"
work="$(mktemp -d)"
trap 'rm -rf "$work"' EXIT
"$app" bash-completion >"$work/orvalo.bash"
mkdir -p "$work/flows/parts" "$work/out"
touch "$work/flows/launch.yaml" "$work/flows/notes.txt"
cd "$work"

failures=0
while IFS='|' read -r words expected; do
  got="$(bash -c 'shopt -s extglob; source orvalo.bash; read -ra COMP_WORDS <<<"$1"
    [[ "$1" == *" " ]] && COMP_WORDS+=("")
    COMP_CWORD=$((${#COMP_WORDS[@]} - 1)); _orvalo; printf "%s\n" "${COMPREPLY[@]}" | sort | xargs' _ "$words")"
  if [[ "$got" != "$expected" ]]; then
    echo "completion: '$words' gives '$got', not '$expected'" >&2
    failures=$((failures + 1))
  fi
done <<'CASES'
orvalo f|flow
orvalo --sc|--scale
orvalo --scale |
orvalo flow --li|--list-steps
orvalo flow --list-steps tap|tapBackground tapOn
orvalo flow --list-steps wait assertS|assertScreen assertScreenshot
orvalo flow flows/|flows/launch.yaml flows/parts
orvalo flow --output o|out
orvalo monkey --ev|--events
orvalo monkey --resources fl|flows
CASES
((failures == 0)) && echo "completion: every case completes as a user expects"
((failures == 0))
