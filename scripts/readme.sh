#!/usr/bin/env bash
# Regenerates the README's parts that the program itself knows: the command-line help and the
# flow step reference, between their <!-- generated: NAME --> and <!-- end: NAME --> markers.
# With --check, changes nothing and fails when the README is out of date, or when one of its
# links or pictures is not a file of the repository (a test runs this).
#   bash scripts/readme.sh [--check] [PATH/TO/orvalo]
set -euo pipefail
cd "$(dirname "$0")/.."
check=false
if [[ "${1:-}" == --check ]]; then check=true; shift; fi
app="${1:-build/default/app/orvalo}"

block() {
  case "$1" in
    usage)
      echo '```'
      "$app" --help
      echo
      "$app" flow --help
      echo '```'
      ;;
    steps) "$app" flow --list-steps ;;
  esac
}

updated="$(mktemp)"
trap 'rm -f "$updated"' EXIT
cp README.md "$updated"
for name in usage steps; do
  generated="$(block "$name")"
  GENERATED="$generated" perl -0pi -e \
    's/(<!-- generated: '"$name"' -->\n).*?(<!-- end: '"$name"' -->)/$1$ENV{GENERATED}\n$2/s' "$updated"
  grep -q "<!-- generated: $name -->" "$updated" || { echo "readme: no '$name' markers in README.md" >&2; exit 1; }
done
if $check; then
  diff -u README.md "$updated" >&2 || { echo "readme: out of date; run bash scripts/readme.sh" >&2; exit 1; }
  repository="$(pwd -P)"
  for target in $(grep -o '](\([^)]*\))' README.md | sed 's/^](\(.*\))$/\1/; s/#.*//' | sort -u); do
    [[ "$target" == *://* ]] && continue
    resolved="$(realpath -m "$target")"
    [[ "$resolved" == "$repository"/* && -e "$resolved" ]] ||
      { echo "readme: the link $target is not a file of the repository" >&2; exit 1; }
  done
  echo "readme: the generated parts match the program, and every link is a file of the repository"
else
  cp "$updated" README.md
fi
