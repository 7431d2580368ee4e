#!/bin/sh
# Writes the manual page OUTPUT.gz from the program's own help: help2man reads `orvalo --help`,
# then each subcommand's help, read the same way, becomes a section of its own, and manual.h2m
# adds what --help does not say.
#   manual.sh ORVALO OUTPUT
set -eu
app="$1"
out="$2"
name="$(basename "$app")"
include="$out.h2m"
cp "$(dirname "$0")/manual.h2m" "$include"
for command in $("$app" --help | sed -n '/^Subcommands:/,/^$/{/^  /s/^  \([^ ]*\).*/\1/p}'); do
  printf '[%s %s]\n' "$(echo "$name" | tr a-z A-Z)" "$(echo "$command" | tr a-z A-Z)"
  help2man --no-info --version-string=" " --help-option="$command --help" "$app" |
    sed -n '/^\.SH DESCRIPTION/,$p' | sed '1d; s/^\.SH /.SS /'
done >>"$include"
help2man --no-info --section=1 --name="$("$app" --help | head -n 1 | sed 's/^[^:]*: //; s/\.$//')" \
  --include="$include" --output="$out" "$app"
gzip -9nf "$out"
rm -f "$include"
